// Faults made on real files: a file the system refuses to change and a disk that fills up.
//
// The tests run as root in CI, and root ignores permission bits, so "read-only" cannot be a
// chmod. The immutable attribute (chattr +i) is used instead: the kernel then refuses every
// write to the file, through descriptors opened before as well, also for root. A full disk
// is a size-limited tmpfs where the process may mount one, and otherwise a file size limit
// (RLIMIT_FSIZE, SIGXFSZ ignored), which makes write() fail with EFBIG at the limit.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

// SetImmutable, and TTempDir, which clears the attribute before it removes its folder.
#include "support/TempDir.h"

// The immutable attribute on Path for the life of the object.
class TImmutable {
 public:
  explicit TImmutable(std::string Path);
  ~TImmutable();
  TImmutable(const TImmutable&) = delete;
  TImmutable& operator=(const TImmutable&) = delete;
  bool Active() const { return FActive; }

 private:
  std::string FPath;
  bool FActive = false;
};

// A folder in which writes stop after about Bytes bytes: a tmpfs of that size mounted on
// it, or, where mounting is not allowed, a file size limit for the whole process.
class TFullDisk {
 public:
  enum class TKind { Tmpfs, FileSizeLimit };
  TFullDisk(const std::string& Folder, std::size_t Bytes, TKind Kind);
  ~TFullDisk();
  TFullDisk(const TFullDisk&) = delete;
  TFullDisk& operator=(const TFullDisk&) = delete;
  // Empty when the fault is in place, otherwise why not.
  const std::string& Unavailable() const { return FUnavailable; }
  // Makes the fault take effect (the size limit applies to files written from now on).
  void Arm();
  void Disarm();

 private:
  std::string FFolder;
  std::size_t FBytes;
  TKind FKind;
  bool FMounted = false;
  bool FArmed = false;
  rlimit FSaved{};
  std::string FUnavailable;
};
