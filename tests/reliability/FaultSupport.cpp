/*
 * Helpers for the reliability tests that bring about file-system faults and inspect what is left
 * afterwards. TImmutable sets the immutable attribute on a path for its own lifetime. TFullDisk
 * makes a folder act as a full disk in one of two ways. The Tmpfs kind mounts a small tmpfs over
 * the folder when it is constructed. The FileSizeLimit kind lowers the process's file-size limit,
 * but only between Arm and Disarm. Callers check Unavailable() before arming. FilesIn and
 * CountRows then report what a failed write left behind.
 */
#include "FaultSupport.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

TImmutable::TImmutable(std::string Path) : FPath(std::move(Path)) {
  // FActive holds whether setting the attribute worked, so the destructor clears only an attribute
  // this object set.
  FActive = SetImmutable(FPath, true);
}

TImmutable::~TImmutable() {
  if (FActive) SetImmutable(FPath, false);
}

TFullDisk::TFullDisk(const std::string& Folder, std::size_t Bytes, TKind Kind)
    : FFolder(Folder), FBytes(Bytes), FKind(Kind) {
  // A Tmpfs mount happens here, so its failure shows in Unavailable() before any test writes; a
  // FileSizeLimit disk needs nothing until Arm. For Bytes 65536 the mount options are
  // "size=65536".
  if (FKind == TKind::Tmpfs) {
    const std::string Options = "size=" + std::to_string(Bytes);
    if (mount("ordwell-full", FFolder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, Options.c_str()) ==
        0) {
      FMounted = true;
    } else {
      FUnavailable = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    }
  }
}

TFullDisk::~TFullDisk() {
  Disarm();
  // Disarm runs first so the process limit is back before the mount goes; MNT_DETACH lets the
  // unmount proceed even while files in it are still open.
  if (FMounted) umount2(FFolder.c_str(), MNT_DETACH);
}

void TFullDisk::Arm() {
  // A Tmpfs disk is full from construction on. The FArmed check keeps a second Arm from saving the
  // lowered limit over the original one.
  if (FKind != TKind::FileSizeLimit || FArmed) return;
  // Without this the process would be killed by SIGXFSZ instead of seeing EFBIG.
  std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered and FSaved keeps the hard one, so Disarm can raise the limit
  // back.
  getrlimit(RLIMIT_FSIZE, &FSaved);
  rlimit Limit = FSaved;
  Limit.rlim_cur = FBytes;
  if (setrlimit(RLIMIT_FSIZE, &Limit) != 0) {
    FUnavailable = std::string("cannot limit the file size: ") + std::strerror(errno);
    return;
  }
  FArmed = true;
}

void TFullDisk::Disarm() {
  if (!FArmed) return;
  setrlimit(RLIMIT_FSIZE, &FSaved);
  FArmed = false;
}

// Sorting gives a fixed order to compare against a vector literal; subfolders and other
// non-regular entries are left out.
std::vector<std::string> FilesIn(const std::string& Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : fs::directory_iterator(Folder)) {
    if (Entry.is_regular_file()) Names.push_back(Entry.path().filename().string());
  }
  std::sort(Names.begin(), Names.end());
  return Names;
}

std::int64_t CountRows(const std::string& DataBaseFile, const std::string& Table) {
  sqlite3* DB = nullptr;
  // -1 remains when opening, preparing or stepping fails, which keeps a failure apart from an
  // empty table's 0.
  std::int64_t Count = -1;
  if (sqlite3_open_v2(DataBaseFile.c_str(), &DB, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* Statement = nullptr;
    const std::string SQL = "SELECT count(*) FROM " + Table;
    if (sqlite3_prepare_v2(DB, SQL.c_str(), -1, &Statement, nullptr) == SQLITE_OK &&
        sqlite3_step(Statement) == SQLITE_ROW) {
      Count = sqlite3_column_int64(Statement, 0);
    }
    sqlite3_finalize(Statement);
  }
  // Called even when opening failed, since sqlite3_open_v2 may still hand back a handle that must
  // be closed.
  sqlite3_close(DB);
  return Count;
}
