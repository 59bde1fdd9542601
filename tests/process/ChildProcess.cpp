/*
 * Starts a program with fork and execvpe and tracks it until it is reaped. Every argument,
 * environment string and file name is built before fork, so the child only opens, duplicates
 * descriptors, sets a limit, changes folder and execs, exiting with 127 if any step fails. Running
 * polls wait4 without blocking; Wait polls every 20 ms against a deadline or blocks in wait4. Each
 * path records the end through Ended, which sets FEnded so later calls return the stored FEnd.
 */
#include "process/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

double Seconds(const timeval& Time) {
  return static_cast<double>(Time.tv_sec) + static_cast<double>(Time.tv_usec) / 1e6;
}

}  // namespace

TChildProcess::TChildProcess(const TChildOptions& Options) {
  if (Options.Args.empty()) throw std::runtime_error("no program to start");
  // Everything the child needs is made before fork: the child only calls what is safe there.
  std::map<std::string, std::string> All;
  // The environment starts from this process's and Options.Env is applied on top: PATH=x in Env
  // replaces PATH, and PATH with an empty value drops it.
  for (char** Entry = environ; *Entry != nullptr; ++Entry) {
    const char* Equals = std::strchr(*Entry, '=');
    if (Equals != nullptr)
      All[std::string(*Entry, static_cast<std::size_t>(Equals - *Entry))] = Equals + 1;
  }
  for (const auto& [Name, Value] : Options.Env) {
    if (Value.empty())
      All.erase(Name);
    else
      All[Name] = Value;
  }
  std::vector<std::string> EnvText;
  for (const auto& [Name, Value] : All) EnvText.push_back(Name + "=" + Value);
  // The copies give writable char* pointers that live until exec, and each vector ends with the
  // nullptr that execvpe needs.
  std::vector<std::string> ArgText = Options.Args;
  std::vector<char*> Argv, Envp;
  for (std::string& Text : ArgText) Argv.push_back(Text.data());
  Argv.push_back(nullptr);
  for (std::string& Text : EnvText) Envp.push_back(Text.data());
  Envp.push_back(nullptr);
  const std::string InName = Options.StdIn.string(), OutName = Options.StdOut.string(),
                    ErrName = Options.StdErr.string(), WorkDir = Options.WorkDir.string();
  int Pipe[2] = {-1, -1};
  // O_CLOEXEC keeps both pipe ends out of the executed program; only the dup2 copy on stdout
  // survives, since dup2 clears the flag.
  if (Options.OutputPipe && pipe2(Pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  // The start time is taken just before fork so that Seconds covers the whole run.
  FStart = std::chrono::steady_clock::now();
  FPid = fork();
  if (FPid == 0) {
    // Each named file in place of the stream it is given for; the others stay this process's.
    const auto Redirect = [](const std::string& File, int Flags, int Stream) {
      if (File.empty()) return true;
      // The opened descriptor itself closes at exec; only its dup2 copy on the standard stream
      // stays open.
      const int Descriptor = open(File.c_str(), Flags | O_CLOEXEC, 0600);
      return Descriptor >= 0 && dup2(Descriptor, Stream) == Stream;
    };
    const int Writing = O_WRONLY | O_CREAT | O_TRUNC;
    if (!Redirect(InName, O_RDONLY, STDIN_FILENO) || !Redirect(ErrName, Writing, STDERR_FILENO))
      _exit(127);
    if (Options.OutputPipe ? dup2(Pipe[1], STDOUT_FILENO) != STDOUT_FILENO
                           : !Redirect(OutName, Writing, STDOUT_FILENO))
      _exit(127);
    if (Options.AddressSpace != 0) {
      const struct rlimit Limit { Options.AddressSpace, Options.AddressSpace };
      if (setrlimit(RLIMIT_AS, &Limit) != 0) _exit(127);
    }
    if (!WorkDir.empty() && chdir(WorkDir.c_str()) != 0) _exit(127);
    execvpe(Argv[0], Argv.data(), Envp.data());
    // Reached only when execvpe fails, as for a missing program, giving exit code 127.
    _exit(127);
  }
  if (Options.OutputPipe) {
    close(Pipe[1]);
    // fdopen is tried only when fork worked; if fork failed or fdopen fails, the read end is
    // closed.
    if (FPid > 0) FOutput = fdopen(Pipe[0], "r");
    if (FOutput == nullptr) close(Pipe[0]);
  }
  if (FPid < 0) throw std::runtime_error("fork failed");
}

TChildProcess::~TChildProcess() {
  if (Running()) {
    Signal(SIGKILL);
    Wait();
  }
  if (FOutput != nullptr) std::fclose(FOutput);
}

void TChildProcess::Ended(int Status, const struct rusage& Usage) {
  FEnded = true;
  FEnd.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
  // A normal exit gives its code and a signal gives 128 plus its number: SIGKILL gives 137.
  if (WIFEXITED(Status)) FEnd.ExitCode = WEXITSTATUS(Status);
  if (WIFSIGNALED(Status)) FEnd.ExitCode = 128 + WTERMSIG(Status);
  FEnd.CpuSeconds = Seconds(Usage.ru_utime) + Seconds(Usage.ru_stime);
  // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes.
  FEnd.PeakMB = static_cast<double>(Usage.ru_maxrss) / 1024.0;
}

bool TChildProcess::Running() {
  if (FEnded || FPid <= 0) return false;
  int Status = 0;
  struct rusage Usage {};
  // wait4 returns 0 while the child runs; once it returns the pid, the status is recorded.
  if (wait4(FPid, &Status, WNOHANG, &Usage) == FPid) Ended(Status, Usage);
  return !FEnded;
}

void TChildProcess::Signal(int Number) {
  if (!FEnded && FPid > 0) kill(FPid, Number);
}

TChildEnd TChildProcess::Wait(std::chrono::milliseconds Timeout) {
  if (FEnded || FPid <= 0) return FEnd;
  if (Timeout != NoTimeout) {
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    while (Running()) {
      // On timeout the child is killed and reaped with a blocking wait, then ExitCode is set to -1
      // so a timeout is told apart from another SIGKILL's 137.
      if (std::chrono::steady_clock::now() > Deadline) {
        Signal(SIGKILL);
        Wait();
        FEnd.ExitCode = -1;
        return FEnd;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return FEnd;
  }
  int Status = 0;
  struct rusage Usage {};
  if (wait4(FPid, &Status, 0, &Usage) == FPid) Ended(Status, Usage);
  return FEnd;
}

std::string TChildProcess::ReadLine() {
  if (FOutput == nullptr) return "";
  std::string Line;
  // Reads byte by byte up to a line feed or end of file, so a last line without a line feed is
  // still returned.
  for (int Char = std::fgetc(FOutput); Char != EOF && Char != '\n'; Char = std::fgetc(FOutput))
    Line.push_back(static_cast<char>(Char));
  return Line;
}
