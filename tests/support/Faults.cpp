/*
 * Puts the faults in place on the running system. TImmutable sets the attribute when built and
 * clears it when destroyed, only if setting it worked. TFullDisk mounts a tmpfs of the given size
 * on the folder when built, or, for FileSizeLimit, lowers the process's file size limit between
 * Arm and Disarm. Failures are kept as text rather than thrown.
 */
#include "support/Faults.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

TImmutable::TImmutable(std::string Path) : FPath(std::move(Path)) {
  FActive = SetImmutable(FPath, true);
}

TImmutable::~TImmutable() {
  if (FActive) SetImmutable(FPath, false);
}

TFullDisk::TFullDisk(const std::string& Folder, std::size_t Bytes, TKind Kind)
    : FFolder(Folder), FBytes(Bytes), FKind(Kind) {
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
  // MNT_DETACH unmounts even while files on the tmpfs are still open.
  if (FMounted) umount2(FFolder.c_str(), MNT_DETACH);
}

void TFullDisk::Arm() {
  if (FKind != TKind::FileSizeLimit || FArmed) return;
  // Without this the process would be killed by SIGXFSZ instead of seeing EFBIG.
  std::signal(SIGXFSZ, SIG_IGN);
  // The old limit is kept so Disarm can restore it.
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
