// A program run as a child process: the one way the tests and the benchmarks start one (the
// built programs, the sqlite3 shell, a writer, a bus daemon, a shell command).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct TChildOptions {
  // The program and its arguments; a program name without a slash is looked up in PATH.
  std::vector<std::string> Args;
  // Added to this process's environment, overriding it; an empty value removes the variable.
  std::map<std::string, std::string> Env;
  // Its current folder; this process's when empty.
  std::filesystem::path WorkDir;
  // Its standard input, output and error; this process's when empty. A file for output
  // that does not exist is made (0600); an existing regular file is emptied first.
  std::filesystem::path StdIn;
  std::filesystem::path StdOut;
  std::filesystem::path StdErr;
  // Standard output into a pipe instead, read line by line with ReadLine.
  bool OutputPipe = false;
  // The most address space it may map (RLIMIT_AS) in bytes; 0 for no limit.
  std::uint64_t AddressSpace = 0;
};

struct TChildEnd {
  // The exit code, 128 + the signal's number when a signal ended it, -1 when it did not end
  // in time (it was then killed) or could not be started (127 when the program was missing).
  int ExitCode = -1;
  double Seconds = 0.0;     // from the start to the end
  double CpuSeconds = 0.0;  // user and system time of the child (not of its children)
  double PeakMB = 0.0;      // its largest resident set
};

class TChildProcess {
 public:
  static constexpr std::chrono::milliseconds NoTimeout = std::chrono::milliseconds::max();

  // Starts the program; raises std::runtime_error when no process could be made.
  explicit TChildProcess(const TChildOptions& Options);
  // A child still running is killed and waited for.
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  pid_t Pid() const { return FPid; }
  // Whether it has not ended yet (an ended child is waited for here).
  bool Running();
  void Signal(int Number);
  // Waits for the end; kills the child when it takes longer than Timeout. Without a timeout
  // the wait blocks in the kernel, so the time is exact, as the benchmarks need.
  TChildEnd Wait(std::chrono::milliseconds Timeout = NoTimeout);
  // A line of its standard output (OutputPipe) without its line feed; empty at the end.
  std::string ReadLine();

 private:
  void Ended(int Status, const struct rusage& Usage);

  pid_t FPid = -1;
  std::chrono::steady_clock::time_point FStart;
  bool FEnded = false;
  TChildEnd FEnd;
  std::FILE* FOutput = nullptr;
};
