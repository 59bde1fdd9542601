// The WebKitGTK engine: what the program calls at start-up. No WebKit header here.
#pragma once

#include <functional>
#include <string>

// Installs the WebKitGTK adapter as the engine that CefEngine() starts on first need.
void CefUseWebKitEngine();

// Where http and https links of a page go instead of the view: the desktop's default handler
// unless replaced (tests replace it).
using TCefExternalOpener = std::function<void(const std::string& Uri)>;
void CefSetExternalOpener(TCefExternalOpener Opener);
