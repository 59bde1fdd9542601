// Small folder routines: the per-user special folders and the desktop's folder browser.
#pragma once

#include <string>

namespace Gtk {
class Window;
class FileChooserDialog;
}  // namespace Gtk

// The per-user application-data folder (XDG data home, ~/.local/share by default).
constexpr int CSIDL_APPDATA = 26;

// Full path of a per-user special folder, without a trailing delimiter; empty for a folder
// number this platform does not know.
std::string GetSpecialFolder(int CSIDL);

// Folder as the program stores it: a leading "~" or "~/" becomes the home folder and a relative
// folder is taken from the current folder, so the stored value means the same wherever the
// program starts. An absolute folder is returned unchanged; a trailing delimiter is kept.
std::string AbsoluteFolder(const std::string& Folder);

// Path with "/" appended unless it already ends with one (an empty path stays empty).
std::string IncludeTrailingPathDelimiter(const std::string& Path);

// The folder browser: a modal folder chooser over Owner (may be null) with Prompt shown
// inside it. It opens in InitialDir, or in Root when InitialDir is no folder. Returns the
// chosen folder's full path, or "" when the user cancels.
std::string BrowseForFolder(Gtk::Window* Owner, const std::string& Root,
                            const std::string& InitialDir, const std::string& Prompt);

// Run once the browser window exists: gives it its caption and opens the initial folder.
void BrowseCallback(Gtk::FileChooserDialog& Window, const std::string& InitialDir);

// Caption of the folder browser's window.
extern const char* const BrowseForFolderCaption;
