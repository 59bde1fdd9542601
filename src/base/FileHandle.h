// The owner of a POSIX file descriptor.
#pragma once

#include <unistd.h>

// A file descriptor closed when it goes out of scope.
struct TKTFd {
  int Fd = -1;
  explicit TKTFd(int F) : Fd(F) {}
  ~TKTFd() {
    if (Fd >= 0) ::close(Fd);
  }
  TKTFd(const TKTFd&) = delete;
  TKTFd& operator=(const TKTFd&) = delete;
};
