/*
 * Test helpers that act on settings and processes the way the program would. Each settings call
 * runs inside a TSettingsScope, which points XDG_CONFIG_HOME and the store's KeyPath at a test
 * folder and restores both when the block ends. TOrdwellProcess starts the built binary with its
 * output going to files in its own temporary folder, and Wait reads them back once the child has
 * ended. TSessionBus starts a private dbus-daemon listening on a socket in its own temporary
 * folder and waits for that socket to appear before Address() is used.
 */
#include "AppTestSupport.h"

#include <glib.h>
#include <signal.h>
#include <stdlib.h>

#include <memory>
#include <thread>

#include "app/Init.h"
#include "base/KeyValueUtility.h"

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
    // KeyPath is switched too, so values land under OrdwellKeyPath and not under whatever the test
    // process had set.
    TKCRegistryKeyValue::KeyPath = OrdwellKeyPath;
  }
  // Restores the earlier state; a variable that was unset before is unset again, not set to empty.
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
  // "<missing>" lets tests tell an absent key from one stored as empty text.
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
  fs::create_directories(FWorkDir);
  TChildOptions Options;
  Options.Args = {ORDWELL_BINARY};
  Options.Args.insert(Options.Args.end(), Args.begin(), Args.end());
  Options.Env = Env;
  Options.WorkDir = FWorkDir;
  // Standard error always goes to the capture file; a caller's StdOut, such as /dev/full, replaces
  // the output capture file.
  Options.StdIn = Setup.StdIn.empty() ? fs::path("/dev/null") : Setup.StdIn;
  Options.StdOut = Setup.StdOut.empty() ? FOutput.Path() / "out" : Setup.StdOut;
  Options.StdErr = FOutput.Path() / "err";
  Options.AddressSpace = Setup.AddressSpace;
  FChild = std::make_unique<TChildProcess>(Options);
}

pid_t TOrdwellProcess::Pid() const {
  return FChild->Pid();
}

bool TOrdwellProcess::Running() {
  return FChild->Running();
}

TRunResult TOrdwellProcess::Wait(std::chrono::seconds Timeout) {
  TRunResult Result;
  // Only the exit code comes from the child; the output is read from the files after it has ended,
  // so it is complete.
  Result.ExitCode = FChild->Wait(Timeout).ExitCode;
  Result.Out = ReadFile(FOutput.Path() / "out");
  Result.Err = ReadFile(FOutput.Path() / "err");
  return Result;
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
  // Without dbus-daemon on the PATH, FDaemon stays null and FReady false, which the destructor and
  // Available() rely on.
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
  TChildOptions Options;
  // --nofork keeps the daemon itself as the child that TChildProcess watches and signals;
  // --nopidfile leaves no file behind.
  Options.Args = {Daemon.get(), "--config-file=" + Config.string(), "--nofork", "--nopidfile"};
  Options.StdIn = Options.StdOut = Options.StdErr = "/dev/null";
  FDaemon = std::make_unique<TChildProcess>(Options);
  // The bus is ready once its socket exists.
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls every 20 ms for the socket named in Address(), stopping early if the daemon exits; after
  // ten seconds without it, FReady stays false.
  while (!(FReady = fs::exists(FDir.Path() / "bus")) && FDaemon->Running() &&
         std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TSessionBus::~TSessionBus() {
  if (!FDaemon) return;
  // SIGTERM and then Wait, so the daemon is reaped before FDir and its socket are removed.
  FDaemon->Signal(SIGTERM);
  FDaemon->Wait();
}
