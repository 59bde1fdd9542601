// A fresh folder under the system's temporary folder for one test, removed with everything in
// it. Tests leave read-only folders and immutable files behind on purpose, so the removal first
// clears the immutable attribute and gives the owner access throughout.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>

// Sets or clears the immutable attribute; false (errno set) when the file system or the
// process cannot.
inline bool SetImmutable(const std::string& Path, bool Immutable) {
  const int Handle = open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (Handle < 0) return false;
  int Flags = 0;
  bool Done = ioctl(Handle, FS_IOC_GETFLAGS, &Flags) == 0;
  if (Done) {
    Flags = Immutable ? (Flags | FS_IMMUTABLE_FL) : (Flags & ~FS_IMMUTABLE_FL);
    Done = ioctl(Handle, FS_IOC_SETFLAGS, &Flags) == 0;
  }
  const int Saved = errno;
  close(Handle);
  errno = Saved;
  return Done;
}

class TTempDir {
 public:
  TTempDir() {
    std::string Pattern = (std::filesystem::temp_directory_path() / "ordwell-test-XXXXXX");
    if (!mkdtemp(Pattern.data())) throw std::runtime_error("mkdtemp failed");
    FPath = Pattern;
  }
  ~TTempDir() {
    namespace fs = std::filesystem;
    std::error_code Error;
    MakeRemovable(FPath);
    // Each folder is opened up before the iterator descends into it.
    for (auto It = fs::recursive_directory_iterator(FPath, Error);
         !Error && It != fs::recursive_directory_iterator(); It.increment(Error)) {
      if (!It->is_symlink(Error)) MakeRemovable(It->path());
    }
    fs::remove_all(FPath, Error);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // The path as text with a trailing "/", for appending file names.
  std::string Folder() const { return FPath.string() + "/"; }

 private:
  static void MakeRemovable(const std::filesystem::path& Entry) {
    namespace fs = std::filesystem;
    std::error_code Ignored;
    SetImmutable(Entry.string(), false);
    if (fs::is_directory(fs::symlink_status(Entry, Ignored)))
      fs::permissions(Entry, fs::perms::owner_all, fs::perm_options::add, Ignored);
  }

  std::filesystem::path FPath;
};
