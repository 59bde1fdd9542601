/*
 * Maps the program's folder requests onto GLib's per-user XDG folders and the home folder, and
 * turns a folder as typed into the absolute spelling that is stored.
 */
#include "base/PathUtility.h"

#include <glib.h>

#include <cerrno>
#include <filesystem>

std::string GetSpecialFolder(int CSIDL) {
  // Only CSIDL_APPDATA is known here; any other number gives an empty string.
  if (CSIDL == CSIDL_APPDATA) return g_get_user_data_dir();
  return "";
}

std::string GetCacheFolder() {
  // GLib keeps g_get_user_cache_dir() for the life of the process; a changed XDG_CACHE_HOME
  // (tests) must take effect.
  const gchar* CacheHome = g_getenv("XDG_CACHE_HOME");
  const std::string Base = (CacheHome != nullptr && g_path_is_absolute(CacheHome))
                               ? std::string(CacheHome)
                               : std::string(g_get_home_dir()) + "/.cache";
  return Base + "/ordwell";
}

std::string AbsoluteFolder(const std::string& Folder) {
  namespace fs = std::filesystem;
  if (!Folder.empty() && Folder.front() == '/') return Folder;
  fs::path Full;
  // For "~" the tail is substr(1), which is empty; for "~/docs" it is substr(2), "docs".
  if (Folder == "~" || Folder.starts_with("~/"))
    Full = fs::path(g_get_home_dir()) / Folder.substr(Folder.size() > 1 ? 2 : 1);
  else
    Full = fs::current_path() / Folder;
  // Resolves "." and ".." by text alone; the disk is not read, so symbolic links are not followed.
  return Full.lexically_normal().string();
}

std::string IncludeTrailingPathDelimiter(const std::string& Path) {
  if (Path.empty() || Path.back() == '/') return Path;
  return Path + "/";
}

int CreatePrivateFolder(const std::string& Folder) {
  // g_mkdir_with_parents reports an existing folder as success, so calling this again is harmless.
  return g_mkdir_with_parents(Folder.c_str(), 0700) == 0 ? 0 : errno;
}
