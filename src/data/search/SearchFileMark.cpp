#include "data/search/SearchFileMark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/FileHandle.h"

namespace {

std::int64_t Nanoseconds(const struct timespec& Time) {
  return static_cast<std::int64_t>(Time.tv_sec) * 1000000000 + Time.tv_nsec;
}

// False when the file exists but cannot be read; a missing file is a mark of its own.
bool ReadFile(const std::string& FileName, std::size_t HeaderBytes,
              TKTSearchFileMark::TFile& File) {
  // Not blocking on a pipe put in the file's place: it is refused below as no regular file.
  const TKTFd Handle(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (Handle.Fd < 0) return errno == ENOENT;
  struct stat Info {};
  if (::fstat(Handle.Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) return false;
  File.Exists = true;
  File.Device = static_cast<std::uint64_t>(Info.st_dev);
  File.Inode = static_cast<std::uint64_t>(Info.st_ino);
  File.Size = static_cast<std::uint64_t>(Info.st_size);
  File.ModifiedNs = Nanoseconds(Info.st_mtim);
  File.ChangedNs = Nanoseconds(Info.st_ctim);
  // A short file keeps zeros: its size says it all.
  return ::pread(Handle.Fd, File.Header.data(), HeaderBytes, 0) >= 0;
}

}  // namespace

std::optional<TKTSearchFileMark> ReadSearchFileMark(const std::string& FileName) {
  TKTSearchFileMark Mark;
  if (!ReadFile(FileName + "-wal", 32, Mark.Wal)) return std::nullopt;
  // An empty "-wal" holds no commit: the same rows as none at all (SQLite leaves one while a
  // connection is open and removes it with the last one).
  if (Mark.Wal.Exists && Mark.Wal.Size == 0) Mark.Wal = {};
  if (!ReadFile(FileName, 100, Mark.DataBase) || !Mark.DataBase.Exists) return std::nullopt;
  return Mark;
}
