#include "AppTestSupport.h"

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

#include "app/Init.h"
#include "base/KeyValueUtility.h"

extern char** environ;

namespace {

// Points the settings store at ConfigHome for one block, as the program would see it.
class TSettingsScope {
 public:
  explicit TSettingsScope(const fs::path& ConfigHome) {
    const char* Old = getenv("XDG_CONFIG_HOME");
    FHadOld = Old != nullptr;
    if (Old) FOld = Old;
    setenv("XDG_CONFIG_HOME", ConfigHome.c_str(), 1);
    FOldKeyPath = TKCRegistryKeyValue::KeyPath;
    TKCRegistryKeyValue::KeyPath = OrdwellKeyPath;
  }
  ~TSettingsScope() {
    TKCRegistryKeyValue::KeyPath = FOldKeyPath;
    if (FHadOld)
      setenv("XDG_CONFIG_HOME", FOld.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }

 private:
  bool FHadOld = false;
  std::string FOld;
  std::string FOldKeyPath;
};

}  // namespace

void WriteSettings(const fs::path& ConfigHome, const char* FirstRun, const char* StoreDir) {
  TSettingsScope Scope(ConfigHome);
  if (FirstRun) TKCRegistryKeyValue::SetKeyValue("OrdwellFR", FirstRun, true);
  if (StoreDir) TKCRegistryKeyValue::SetKeyValue("OrdwellDSK", StoreDir, true);
}

void WriteSetting(const fs::path& ConfigHome, const std::string& Key, const std::string& Value) {
  TSettingsScope Scope(ConfigHome);
  TKCRegistryKeyValue::SetKeyValue(Key, Value, true);
}

std::string ReadSetting(const fs::path& ConfigHome, const std::string& Key) {
  TSettingsScope Scope(ConfigHome);
  if (!TKCRegistryKeyValue::HasKey(Key)) return "<missing>";
  return TKCRegistryKeyValue::GetKeyValue(Key);
}

fs::path SettingsFile(const fs::path& ConfigHome) {
  return ConfigHome / "ordwell/registry.ini";
}

TOrdwellProcess::TOrdwellProcess(const std::vector<std::string>& Args,
                                 const std::map<std::string, std::string>& Env,
                                 const fs::path& StartIn, const TChildSetup& Setup)
    : FWorkDir(StartIn.empty() ? FOutput.Path() / "work" : StartIn) {
  std::map<std::string, std::string> All;
  for (char** Entry = environ; *Entry; ++Entry) {
    const std::string Text = *Entry;
    const auto Equals = Text.find('=');
    if (Equals != std::string::npos) All[Text.substr(0, Equals)] = Text.substr(Equals + 1);
  }
  for (const auto& [Name, Value] : Env) {
    if (Value.empty())
      All.erase(Name);
    else
      All[Name] = Value;
  }
  std::vector<std::string> EnvText;
  for (const auto& [Name, Value] : All) EnvText.push_back(Name + "=" + Value);
  std::vector<std::string> ArgText{ORDWELL_BINARY};
  ArgText.insert(ArgText.end(), Args.begin(), Args.end());

  std::vector<char*> Argv, Envp;
  for (auto& Text : ArgText) Argv.push_back(Text.data());
  Argv.push_back(nullptr);
  for (auto& Text : EnvText) Envp.push_back(Text.data());
  Envp.push_back(nullptr);

  fs::create_directories(FWorkDir);
  const std::string Work = FWorkDir.string();
  const std::string OutName =
      Setup.StdOut.empty() ? (FOutput.Path() / "out").string() : Setup.StdOut.string();
  const std::string ErrName = (FOutput.Path() / "err").string();
  const std::string InName = Setup.StdIn.empty() ? "/dev/null" : Setup.StdIn.string();
  FPid = fork();
  if (FPid == 0) {
    const int Out =
        open(OutName.c_str(), O_WRONLY | O_CREAT | (Setup.StdOut.empty() ? O_TRUNC : 0), 0600);
    const int Err = open(ErrName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int In = open(InName.c_str(), O_RDONLY);
    if (Setup.AddressSpace != 0) {
      const struct rlimit Limit { Setup.AddressSpace, Setup.AddressSpace };
      if (setrlimit(RLIMIT_AS, &Limit) != 0) _exit(127);
    }
    dup2(In, 0);
    dup2(Out, 1);
    dup2(Err, 2);
    if (chdir(Work.c_str()) != 0) _exit(127);
    execve(Argv[0], Argv.data(), Envp.data());
    _exit(127);
  }
  if (FPid < 0) throw std::runtime_error("fork failed");
}

bool TOrdwellProcess::Running() {
  if (FEnded) return false;
  const pid_t Done = waitpid(FPid, &FStatus, WNOHANG);
  if (Done == FPid) FEnded = true;
  return !FEnded;
}

TRunResult TOrdwellProcess::Wait(std::chrono::seconds Timeout) {
  const auto Deadline = std::chrono::steady_clock::now() + Timeout;
  bool Killed = false;
  while (Running()) {
    if (std::chrono::steady_clock::now() > Deadline) {
      kill(FPid, SIGKILL);
      waitpid(FPid, &FStatus, 0);
      FEnded = true;
      Killed = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  TRunResult Result;
  if (!Killed && WIFEXITED(FStatus)) Result.ExitCode = WEXITSTATUS(FStatus);
  if (!Killed && WIFSIGNALED(FStatus)) Result.ExitCode = 128 + WTERMSIG(FStatus);
  Result.Out = ReadFile(FOutput.Path() / "out");
  Result.Err = ReadFile(FOutput.Path() / "err");
  return Result;
}

TOrdwellProcess::~TOrdwellProcess() {
  if (Running()) {
    kill(FPid, SIGKILL);
    waitpid(FPid, &FStatus, 0);
  }
}

fs::path OrdwellBinary() {
  return ORDWELL_BINARY;
}

TRunResult RunOrdwell(const std::vector<std::string>& Args,
                      const std::map<std::string, std::string>& Env, std::chrono::seconds Timeout,
                      const fs::path& StartIn, const TChildSetup& Setup) {
  TOrdwellProcess Process(Args, Env, StartIn, Setup);
  return Process.Wait(Timeout);
}

TSessionBus::TSessionBus() {
  const std::unique_ptr<gchar, decltype(&g_free)> Daemon(g_find_program_in_path("dbus-daemon"),
                                                         &g_free);
  if (!Daemon) return;
  const fs::path Config = FDir.Path() / "session.conf";
  WriteFile(Config,
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n"
            "  <type>session</type>\n"
            "  <listen>" +
                Address() +
                "</listen>\n"
                "  <policy context=\"default\">\n"
                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                "    <allow eavesdrop=\"true\"/>\n"
                "    <allow own=\"*\"/>\n"
                "  </policy>\n"
                "</busconfig>\n");
  const std::string ConfigArg = "--config-file=" + Config.string();
  FPid = fork();
  if (FPid == 0) {
    const int Null = open("/dev/null", O_RDWR);
    dup2(Null, 0);
    dup2(Null, 1);
    dup2(Null, 2);
    execl(Daemon.get(), "dbus-daemon", ConfigArg.c_str(), "--nofork", "--nopidfile",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  if (FPid < 0) return;
  // The bus is ready once its socket exists.
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!(FReady = fs::exists(FDir.Path() / "bus")) && std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TSessionBus::~TSessionBus() {
  if (FPid <= 0) return;
  kill(FPid, SIGTERM);
  int Status = 0;
  waitpid(FPid, &Status, 0);
}
