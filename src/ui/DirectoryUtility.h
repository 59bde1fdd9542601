// The desktop's folder browser (the folder names themselves are in base/PathUtility.h).
#pragma once

#include <string>

#include "base/PathUtility.h"

namespace Gtk {
class Window;
class FileChooserDialog;
}  // namespace Gtk

// The folder browser: a modal folder chooser over Owner (may be null) with Prompt shown
// inside it. It opens in InitialDir, or in Root when InitialDir is no folder. Returns the
// chosen folder's full path, or "" when the user cancels.
std::string BrowseForFolder(Gtk::Window* Owner, const std::string& Root,
                            const std::string& InitialDir, const std::string& Prompt);

// Run once the browser window exists: gives it its caption and opens the initial folder.
void BrowseCallback(Gtk::FileChooserDialog& Window, const std::string& InitialDir);

// Caption of the folder browser's window.
extern const char* const BrowseForFolderCaption;
