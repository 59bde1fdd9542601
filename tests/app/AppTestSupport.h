// Helpers of the start-up tests: temporary per-user folders, settings and databases
// prepared as a user's would be, and the built program run as a child process.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "process/ChildProcess.h"
#include "support/Files.h"
#include "support/SQLiteQuery.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

// Writes the program's settings (FR, DSK; a value given as nullptr is left out) into the
// settings file under ConfigHome, through the real settings store.
void WriteSettings(const fs::path& ConfigHome, const char* FirstRun, const char* StoreDir);
// Writes one settings value of the program through the real store.
void WriteSetting(const fs::path& ConfigHome, const std::string& Key, const std::string& Value);
// A settings value of the program, read through the real store; "<missing>" when absent.
std::string ReadSetting(const fs::path& ConfigHome, const std::string& Key);
fs::path SettingsFile(const fs::path& ConfigHome);

struct TRunResult {
  int ExitCode = -1;  // -1 when the program did not end in time (it was then killed)
  std::string Out;
  std::string Err;
};

// What a child program gets besides its arguments and environment.
struct TChildSetup {
  // Its standard input; /dev/null when empty.
  fs::path StdIn;
  // Its standard output (such as /dev/full), then not kept; a file of the test when empty.
  fs::path StdOut;
  // The most address space it may map (RLIMIT_AS) in bytes; 0 for no limit.
  std::uint64_t AddressSpace = 0;
};

// The built program as a child process with a given environment (added to and overriding
// this process's environment; an empty value removes the variable), started in StartIn, or
// when none is given in an empty temporary folder of its own.
class TOrdwellProcess {
 public:
  TOrdwellProcess(const std::vector<std::string>& Args,
                  const std::map<std::string, std::string>& Env, const fs::path& StartIn = {},
                  const TChildSetup& Setup = {});
  pid_t Pid() const;
  // The program's current folder.
  const fs::path& WorkDir() const { return FWorkDir; }
  // Waits for the end; kills the program when it takes longer than Timeout.
  TRunResult Wait(std::chrono::seconds Timeout);
  bool Running();

 private:
  TTempDir FOutput;
  fs::path FWorkDir;
  // Ended (killed if need be) before its output folder goes.
  std::unique_ptr<TChildProcess> FChild;
};

// The built `ordwell` program.
fs::path OrdwellBinary();

TRunResult RunOrdwell(const std::vector<std::string>& Args,
                      const std::map<std::string, std::string>& Env,
                      std::chrono::seconds Timeout = std::chrono::seconds(60),
                      const fs::path& StartIn = {}, const TChildSetup& Setup = {});

// A private D-Bus session bus for one test (a dbus-daemon of its own, without any services
// to start): the programs given its Address() share it, and no other test sees it.
class TSessionBus {
 public:
  TSessionBus();
  ~TSessionBus();
  TSessionBus(const TSessionBus&) = delete;
  TSessionBus& operator=(const TSessionBus&) = delete;
  // False when dbus-daemon is not installed or did not start.
  bool Available() const { return FReady; }
  std::string Address() const { return "unix:path=" + (FDir.Path() / "bus").string(); }

 private:
  TTempDir FDir;
  std::unique_ptr<TChildProcess> FDaemon;
  bool FReady = false;
};
