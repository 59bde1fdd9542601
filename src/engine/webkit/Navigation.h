// What the view may show and whom its answers may be read by (no WebKit).
#pragma once

#include <string>

enum class TNavigationVerdict { Allow, OpenExternally, Refuse };

// The view shows only the program's two schemes; http and https go to the desktop's browser;
// anything else is refused.
TNavigationVerdict ClassifyNavigation(const std::string& Uri);

// True for the program's own two page origins, as the engine sends them (lower-cased).
bool IsOwnOrigin(const std::string& Origin);

// Opens Uri with the installed external opener (see CefSetExternalOpener).
void OpenExternally(const std::string& Uri);
