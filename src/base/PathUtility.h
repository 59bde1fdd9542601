// Folder names without any window: the per-user special folders and the spelling of a
// folder as the program stores it.
#pragma once

#include <string>

// The per-user application-data folder (XDG data home, ~/.local/share by default).
constexpr int CSIDL_APPDATA = 26;

// Full path of a per-user special folder, without a trailing delimiter; empty for a folder
// number this platform does not know.
std::string GetSpecialFolder(int CSIDL);

// The program's folder in the user's cache ($XDG_CACHE_HOME/ordwell, ~/.cache/ordwell by
// default), without a trailing delimiter; the environment is read on every call.
std::string GetCacheFolder();

// Folder as the program stores it: a leading "~" or "~/" becomes the home folder and a relative
// folder is taken from the current folder, so the stored value means the same wherever the
// program starts. An absolute folder is returned unchanged; a trailing delimiter is kept.
std::string AbsoluteFolder(const std::string& Folder);

// Path with "/" appended unless it already ends with one (an empty path stays empty).
std::string IncludeTrailingPathDelimiter(const std::string& Path);

// Creates Folder and its missing parents for the user alone (0700), as private data is
// kept; 0 when the folder exists afterwards, the errno of the failure otherwise.
int CreatePrivateFolder(const std::string& Folder);
