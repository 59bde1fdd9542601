// The built program, run as a user or a script would run it, on temporary per-user folders:
// the first start with its folder dialog, start-up failures, and backup and export from the
// command line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>

#include "AppTestSupport.h"
#include "XWindows.h"
#include "data/DataBase.h"
#include "data/DataType.h"
#include "data/ReportHtml.h"

namespace {

using namespace std::chrono_literals;

const char* const MainTitle = "Ordwell";
const char* const FolderTitle = "Select Database store path";

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigHome = Temp.Path() / "config";
    DataHome = Temp.Path() / "data";
    fs::create_directories(DataHome);
  }

  // The environment of a user whose every per-user folder lies in the temporary folder.
  std::map<std::string, std::string> Env(std::map<std::string, std::string> Extra = {}) const {
    std::map<std::string, std::string> Result{
        {"HOME", Temp.Path().string()},
        {"XDG_CONFIG_HOME", ConfigHome.string()},
        {"XDG_DATA_HOME", DataHome.string()},
        {"XDG_CACHE_HOME", (Temp.Path() / "cache").string()},
        {"GSETTINGS_BACKEND", "memory"},
        {"ORDWELL_NO_DIALOGS", "1"},
        {"ORDWELL_ACCEPT_DEFAULT_FOLDER", ""},
        // No session bus: each program is a lone instance, whatever bus the test run has.
        // On a shared bus the concurrent programs of other tests would take each other for
        // the running instance.
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (Temp.Path() / "no-bus").string()}};
    for (auto& [Name, Value] : Extra) Result[Name] = Value;
    return Result;
  }

  void RequireDisplay() {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";
  }

  TTempDir Temp;
  fs::path ConfigHome;
  fs::path DataHome;
};

// ---- the window ----------------------------------------------------------------------

TEST_F(ProgramTest, FirstStartAsksForTheFolderThenShowsTheMainWindow) {
  RequireDisplay();
  const std::string Default = DataHome.string() + "/Ordwell/";
  {
    // The folder dialog is accepted as shown, with the default folder in it.
    TOrdwellProcess First({}, Env({{"ORDWELL_ACCEPT_DEFAULT_FOLDER", "1"}}));
    const auto Window = WaitForWindow(First.Pid(), MainTitle, 90s);
    ASSERT_TRUE(Window) << First.Wait(1s).Err;
    EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellFR"), "True");
    EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellDSK"), Default);
    EXPECT_EQ(
        TableNames(Default + "ordwell.db"),
        (std::vector<std::string>{"Items", "OWSystem", "software", "sqlite_sequence", "versions"}));
    CloseWindow(*Window);
    const TRunResult Result = First.Wait(60s);
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
  }
  {
    // The second start asks nothing: without an answer a dialog would block the start.
    TOrdwellProcess Second({}, Env());
    const auto Window = WaitForWindow(Second.Pid(), MainTitle, 90s);
    ASSERT_TRUE(Window) << Second.Wait(1s).Err;
    EXPECT_FALSE(HasWindow(Second.Pid(), FolderTitle));
    CloseWindow(*Window);
    EXPECT_EQ(Second.Wait(60s).ExitCode, 0);
  }
}

TEST_F(ProgramTest, ClosingTheFolderDialogUsesTheDefaultFolder) {
  RequireDisplay();
  const std::string Default = DataHome.string() + "/Ordwell/";
  TOrdwellProcess Program({}, Env());
  const auto Dialog = WaitForWindow(Program.Pid(), FolderTitle, 60s);
  ASSERT_TRUE(Dialog) << Program.Wait(1s).Err;
  // The marker is written before the folder is asked for.
  EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellFR"), "True");
  EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellDSK"), "<missing>");
  CloseWindow(*Dialog);
  const auto Window = WaitForWindow(Program.Pid(), MainTitle, 90s);
  ASSERT_TRUE(Window) << Program.Wait(1s).Err;
  EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellDSK"), Default);
  EXPECT_TRUE(fs::is_regular_file(Default + "ordwell.db"));
  CloseWindow(*Window);
  EXPECT_EQ(Program.Wait(60s).ExitCode, 0);
}

TEST_F(ProgramTest, WithoutSessionBusEachStartIsALoneInstanceWithoutComplaint) {
  RequireDisplay();
  WriteSettings(ConfigHome, "True", (Temp.Path() / "db/").c_str());
  // Env() points the session bus at a socket that does not exist.
  TOrdwellProcess First({}, Env());
  TOrdwellProcess Second({}, Env());
  const auto FirstWindow = WaitForWindow(First.Pid(), MainTitle, 90s);
  const auto SecondWindow = WaitForWindow(Second.Pid(), MainTitle, 90s);
  ASSERT_TRUE(FirstWindow) << First.Wait(1s).Err;
  ASSERT_TRUE(SecondWindow) << Second.Wait(1s).Err;
  CloseWindow(*FirstWindow);
  CloseWindow(*SecondWindow);
  for (TOrdwellProcess* Program : {&First, &Second}) {
    const TRunResult Result = Program->Wait(60s);
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(Result.Err, "");
  }
}

// ---- start-up failures -----------------------------------------------------------------

struct TStartFailure {
  const char* Name;
  // Prepares the user's files; returns the file or folder that must stay as it was.
  std::function<fs::path(const fs::path& Temp, const fs::path& ConfigHome)> Prepare;
  const char* Message;
};

void PrintTo(const TStartFailure& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class StartFailureTest : public ProgramTest, public ::testing::WithParamInterface<TStartFailure> {};

// A listing of a file's or folder's contents, to tell that nothing was changed.
std::string Snapshot(const fs::path& Path) {
  if (!fs::is_directory(Path)) return ReadFile(Path);
  std::string Listing;
  for (const auto& Entry : fs::recursive_directory_iterator(Path))
    Listing += Entry.path().string() + "\n" + ReadFile(Entry.path()) + "\n";
  return Listing;
}

TEST_P(StartFailureTest, ShowsTheMessageAndExitsWithCodeOne) {
  RequireDisplay();
  const fs::path Kept = GetParam().Prepare(Temp.Path(), ConfigHome);
  const std::string Before = Snapshot(Kept);

  const TRunResult Result = RunOrdwell({}, Env(), 60s);

  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_NE(Result.Err.find(GetParam().Message), std::string::npos) << Result.Err;
  EXPECT_EQ(Snapshot(Kept), Before);
}

INSTANTIATE_TEST_SUITE_P(
    UsersFiles, StartFailureTest,
    ::testing::Values(TStartFailure{"FolderCannotBeCreated",
                                    [](const fs::path& Temp, const fs::path& ConfigHome) {
                                      WriteFile(Temp / "plain", "a file where a folder should be");
                                      WriteSettings(ConfigHome, "True",
                                                    (Temp / "plain/sub/").c_str());
                                      return Temp / "plain";
                                    },
                                    "cannot be created"},
                      TStartFailure{"DataBasePathIsAFolder",
                                    [](const fs::path& Temp, const fs::path& ConfigHome) {
                                      WriteFile(Temp / "db/ordwell.db/inside.txt", "my file");
                                      WriteSettings(ConfigHome, "True", (Temp / "db/").c_str());
                                      return Temp / "db";
                                    },
                                    "ordwell.db"},
                      TStartFailure{"DataBaseIsNotSQLite",
                                    [](const fs::path& Temp, const fs::path& ConfigHome) {
                                      WriteFile(Temp / "db/ordwell.db",
                                                "Shopping list: milk, bread.\n");
                                      WriteSettings(ConfigHome, "True", (Temp / "db/").c_str());
                                      return Temp / "db/ordwell.db";
                                    },
                                    "File opened that is not a database file"},
                      TStartFailure{"SettingsAreNotAKeyFile",
                                    [](const fs::path&, const fs::path& ConfigHome) {
                                      WriteFile(SettingsFile(ConfigHome),
                                                "[unclosed group\nnot = a key file\n");
                                      return SettingsFile(ConfigHome);
                                    },
                                    "is not a valid settings file"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ProgramTest, FailedStartLeavesTheFolderStoredAndFailsAgainUnasked) {
  RequireDisplay();
  WriteFile(Temp.Path() / "plain", "x");
  const std::string Impossible = (Temp.Path() / "plain/sub/").string();
  WriteSettings(ConfigHome, "True", Impossible.c_str());
  EXPECT_EQ(RunOrdwell({}, Env(), 60s).ExitCode, 1);
  EXPECT_EQ(RunOrdwell({}, Env(), 60s).ExitCode, 1);
  EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellDSK"), Impossible);
}

// A stored folder that cannot be used: the error names it and the way out, and that way out
// (the folder dialog again, answered with real keys) leads to a normal start.
TEST_F(ProgramTest, UnusableFolderIsNamedAndChooseFolderReplacesIt) {
  RequireDisplay();
  WriteFile(Temp.Path() / "plain", "x");
  const std::string Impossible = (Temp.Path() / "plain/sub/").string();
  WriteSettings(ConfigHome, "True", Impossible.c_str());
  const TRunResult Failed = RunOrdwell({}, Env(), 60s);
  EXPECT_EQ(Failed.ExitCode, 1);
  EXPECT_NE(Failed.Err.find("\"" + Impossible + "\""), std::string::npos) << Failed.Err;
  EXPECT_NE(Failed.Err.find("ordwell --choose-folder"), std::string::npos) << Failed.Err;

  TOrdwellProcess Choose({"--choose-folder"}, Env());
  const auto Dialog = WaitForWindow(Choose.Pid(), FolderTitle, 60s);
  ASSERT_TRUE(Dialog) << Choose.Wait(1s).Err;
  // The dialog has the focus in its edit; Ctrl+A replaces the folder it offers.
  const std::string Window = std::to_string(*Dialog);
  ASSERT_EQ(system(("xdotool windowfocus --sync " + Window + " key ctrl+a type '~/Fixed'").c_str()),
            0);
  ASSERT_EQ(system(("xdotool windowfocus --sync " + Window + " key Return").c_str()), 0);
  const auto Main = WaitForWindow(Choose.Pid(), MainTitle, 90s);
  ASSERT_TRUE(Main) << Choose.Wait(1s).Err;
  const std::string Fixed = (Temp.Path() / "Fixed").string();
  EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellDSK"), Fixed);
  EXPECT_TRUE(fs::is_regular_file(Fixed + "/ordwell.db"));
  EXPECT_TRUE(fs::is_empty(Choose.WorkDir()));
  CloseWindow(*Main);
  EXPECT_EQ(Choose.Wait(60s).ExitCode, 0);
}

TEST_F(ProgramTest, ChooseFolderOffersTheStoredFolderAndStartsWithTheChoice) {
  RequireDisplay();
  const std::string Stored = (Temp.Path() / "kept/").string();
  WriteSettings(ConfigHome, "True", Stored.c_str());
  TOrdwellProcess Choose({"--choose-folder"}, Env({{"ORDWELL_ACCEPT_DEFAULT_FOLDER", "1"}}));
  const auto Main = WaitForWindow(Choose.Pid(), MainTitle, 90s);
  ASSERT_TRUE(Main) << Choose.Wait(1s).Err;
  EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellDSK"), Stored);
  EXPECT_TRUE(fs::is_regular_file(Stored + "ordwell.db"));
  CloseWindow(*Main);
  EXPECT_EQ(Choose.Wait(60s).ExitCode, 0);
}

// ---- the command line --------------------------------------------------------------------

class CommandLineProgramTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    StoreDir = Temp.Path() / "store";
    DataBaseFile = StoreDir / "ordwell.db";
    fs::create_directories(StoreDir);
    CreateDataBase(DataBaseFile.string());
    TSQLiteDatabase DB(DataBaseFile.string());
    DB.ExecSQL(
        "INSERT INTO software (SoftwareName, CreatedTime, Status, Notes) "
        "VALUES ('Alpha Editor', 46000.5, 0, 'first product')");
    DB.ExecSQL(
        "INSERT INTO versions (SoftwareID, VersionNumber, VersionString, VersionName, Status, "
        "StartTime, EndTime) VALUES (1, 1, '1.0', 'Spring', 1, 46000.5, 0)");
    DB.ExecSQL(
        "INSERT INTO Items (SoftwareID, VersionID, SortDescription, Notes, ItemType, Status, "
        "CreatedTime) VALUES (1, 1, 'Open files faster', 'notes', 0, 0, 46000.5)");
    WriteSettings(ConfigHome, "True", StoreDir.c_str());
    Out = Temp.Path() / "out";
    fs::create_directories(Out);
  }

  // Commands run without any display at all.
  TRunResult Run(const std::vector<std::string>& Args, const fs::path& WorkDir = {},
                 std::map<std::string, std::string> Extra = {}) {
    Extra.insert({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    return RunOrdwell(Args, Env(Extra), 60s, WorkDir);
  }

  fs::path StoreDir, DataBaseFile, Out;
};

int LineCount(const std::string& Text) {
  return static_cast<int>(std::count(Text.begin(), Text.end(), '\n'));
}

TEST_F(CommandLineProgramTest, BackUpCopiesTheDataBaseByteForByte) {
  const fs::path Target = Out / "Ordwell backup.obk";
  const TRunResult Result = Run({"--backup", Target.string()});
  EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(LineCount(Result.Out), 1);
  EXPECT_NE(Result.Out.find(Target.string()), std::string::npos) << Result.Out;
  EXPECT_EQ(ReadFile(Target), ReadFile(DataBaseFile));
}

TEST_F(CommandLineProgramTest, ExportWritesTheReportOfOneSoftware) {
  const fs::path Target = Out / "report.html";
  const TRunResult Result = Run({"--export", "1", Target.string()});
  EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(LineCount(Result.Out), 1);
  EXPECT_NE(Result.Out.find(Target.string()), std::string::npos) << Result.Out;
  const std::string Report = ReadFile(Target);
  EXPECT_NE(Report.find("Alpha Editor"), std::string::npos);
  EXPECT_NE(Report.find("Open files faster"), std::string::npos);
}

TEST_F(CommandLineProgramTest, ExistingTargetIsReplacedOnlyWithForce) {
  const fs::path BackUp = Out / "old.obk";
  const fs::path Report = Out / "old.html";
  WriteFile(BackUp, "yesterday's backup");
  WriteFile(Report, "yesterday's report");

  const TRunResult Refused = Run({"--backup", BackUp.string()});
  EXPECT_EQ(Refused.ExitCode, 1);
  EXPECT_NE(Refused.Err.find("already exists"), std::string::npos) << Refused.Err;
  EXPECT_NE(Refused.Err.find("--force"), std::string::npos) << Refused.Err;
  EXPECT_EQ(Refused.Out, "");
  EXPECT_EQ(Run({"--export", "1", Report.string()}).ExitCode, 1);
  EXPECT_EQ(ReadFile(BackUp), "yesterday's backup");
  EXPECT_EQ(ReadFile(Report), "yesterday's report");

  EXPECT_EQ(Run({"--backup", BackUp.string(), "--force"}).ExitCode, 0);
  EXPECT_EQ(Run({"--force", "--export", "1", Report.string()}).ExitCode, 0);
  EXPECT_EQ(ReadFile(BackUp), ReadFile(DataBaseFile));
  EXPECT_NE(ReadFile(Report).find("Alpha Editor"), std::string::npos);
}

TEST_F(CommandLineProgramTest, NoSpellingOfTheDataBasePathIsWrittenOver) {
  fs::create_symlink(DataBaseFile, Out / "link.db");
  fs::create_directory_symlink(StoreDir, Out / "store link");
  fs::create_hard_link(DataBaseFile, Out / "hard.db");
  struct TCase {
    const char* Name;
    fs::path WorkDir;
    std::string Path;
  };
  const std::vector<TCase> Cases{
      {"plain name in its folder", StoreDir, "ordwell.db"},
      {"dot slash", StoreDir, "./ordwell.db"},
      {"relative from another folder", Out, "../store/ordwell.db"},
      {"dot dot", {}, (StoreDir / ".." / "store" / "ordwell.db").string()},
      {"symbolic link to the file", {}, (Out / "link.db").string()},
      {"through a linked folder", {}, (Out / "store link" / "ordwell.db").string()},
      {"hard link", {}, (Out / "hard.db").string()}};
  const std::string Before = ReadFile(DataBaseFile);
  for (const TCase& Case : Cases) {
    for (std::vector<std::string> Args :
         {std::vector<std::string>{"--export", "1"}, std::vector<std::string>{"--backup"}}) {
      const std::string What = std::string(Case.Name) + ", " + Args.front();
      Args.insert(Args.end(), {Case.Path, "--force"});
      const TRunResult Result = Run(Args, Case.WorkDir);
      EXPECT_EQ(Result.ExitCode, 1) << What;
      EXPECT_NE(Result.Err.find("is the database file"), std::string::npos) << What << Result.Err;
      EXPECT_EQ(Result.Out, "") << What;
      EXPECT_EQ(ReadFile(DataBaseFile), Before) << What;
      // The next case starts from the real database again.
      if (ReadFile(DataBaseFile) != Before) WriteFile(DataBaseFile, Before);
    }
  }
  EXPECT_EQ(TableNames(DataBaseFile).size(), 5u);
}

TEST_F(CommandLineProgramTest, TargetNamesOfTheLongestLengthsWork) {
  for (const std::size_t Length : {250u, 255u}) {
    const fs::path BackUp = Out / (std::string(Length - 4, 'b') + ".obk");
    const fs::path Report = Out / (std::string(Length - 5, 'r') + ".html");
    const TRunResult Backed = Run({"--backup", BackUp.string()});
    EXPECT_EQ(Backed.ExitCode, 0) << Length << Backed.Err;
    EXPECT_EQ(ReadFile(BackUp), ReadFile(DataBaseFile)) << Length;
    const TRunResult Exported = Run({"--export", "1", Report.string()});
    EXPECT_EQ(Exported.ExitCode, 0) << Length << Exported.Err;
    EXPECT_NE(ReadFile(Report).find("Alpha Editor"), std::string::npos) << Length;
    fs::remove(BackUp);
    fs::remove(Report);
    EXPECT_TRUE(fs::is_empty(Out)) << "temporary files left behind";
  }
}

// The report's time, formatted in the test process under the locale Name.
std::string ReportTimeIn(const char* Name, TDateTime Time) {
  const std::string Saved = std::setlocale(LC_TIME, nullptr);
  std::setlocale(LC_TIME, Name);
  std::string Text = FormatReportTime(Time);
  std::setlocale(LC_TIME, Saved.c_str());
  return Text;
}

// An installed locale whose report times differ from the C locale's; "" when there is none.
// Names from `locale -a`, and a few common ones that LOCPATH may provide.
std::string LocaleWithItsOwnTimes() {
  std::vector<std::string> Names{"en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};
  std::unique_ptr<FILE, decltype(&pclose)> List(popen("locale -a 2>/dev/null", "r"), pclose);
  char Line[256];
  while (List && std::fgets(Line, sizeof Line, List.get())) {
    std::string Name(Line);
    Name.erase(Name.find_last_not_of("\n") + 1);
    Names.push_back(Name);
  }
  const TDateTime Sample = 46000.75;
  // A locale that is not installed leaves the C formats in force.
  for (const std::string& Name : Names) {
    if (ReportTimeIn(Name.c_str(), Sample) != ReportTimeIn("C", Sample)) return Name;
  }
  return "";
}

TEST_F(CommandLineProgramTest, ReportTimeFollowsTheUsersLocale) {
  const std::string Locale = LocaleWithItsOwnTimes();
  if (Locale.empty())
    GTEST_SKIP() << "no installed locale formats times differently from the C locale "
                    "(install en_US.UTF-8, or set LOCPATH to a folder that has it)";
  const fs::path Target = Out / "report.html";
  const TDateTime Before = OleDateNow();
  const TRunResult Result =
      Run({"--export", "1", Target.string()}, {}, {{"LC_ALL", Locale}, {"LANG", Locale}});
  const TDateTime After = OleDateNow();
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  const std::string Report = ReadFile(Target);
  const std::string Lead = "Generated by Ordwell at time: ";
  const std::size_t Start = Report.rfind(Lead);
  ASSERT_NE(Start, std::string::npos);
  const std::size_t End = Report.find("</div>", Start);
  const std::string Time = Report.substr(Start + Lead.size(), End - Start - Lead.size());
  EXPECT_TRUE(Time == ReportTimeIn(Locale.c_str(), Before) ||
              Time == ReportTimeIn(Locale.c_str(), After))
      << Locale << ": " << Time << " (C locale: " << ReportTimeIn("C", After) << ")";
}

TEST_F(CommandLineProgramTest, BadSoftwareIDWritesNothing) {
  for (const char* ID : {"abc", "-1", "42"}) {
    const fs::path Target = Out / "none.html";
    const TRunResult Result = Run({"--export", ID, Target.string()});
    EXPECT_EQ(Result.ExitCode, 1) << ID;
    EXPECT_NE(Result.Err.find(ID), std::string::npos) << Result.Err;
    EXPECT_FALSE(fs::exists(Target)) << ID;
  }
}

TEST_F(CommandLineProgramTest, MissingDataBaseIsAnErrorAndNothingIsCreated) {
  fs::remove(DataBaseFile);
  const TRunResult Result = Run({"--backup", (Out / "b.obk").string()});
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_NE(Result.Err.find("does not exist"), std::string::npos) << Result.Err;
  EXPECT_FALSE(fs::exists(DataBaseFile));

  fs::remove_all(StoreDir);
  EXPECT_EQ(Run({"--export", "1", (Out / "r.html").string()}).ExitCode, 1);
  EXPECT_FALSE(fs::exists(StoreDir));
  EXPECT_FALSE(fs::exists(Out / "b.obk"));
  EXPECT_FALSE(fs::exists(Out / "r.html"));
}

TEST_F(CommandLineProgramTest, NoStoredFolderIsAnErrorNotADialog) {
  fs::remove_all(ConfigHome);
  const TRunResult Result = Run({"--backup", (Out / "b.obk").string()});
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_NE(Result.Err.find("No database folder is stored"), std::string::npos) << Result.Err;
}

TEST_F(CommandLineProgramTest, RelativeStoredFolderIsRefused) {
  // Relative to whichever folder the command runs in: it would not be the window's database.
  WriteSettings(ConfigHome, "True", "store");
  const TRunResult Result = Run({"--backup", (Out / "b.obk").string()});
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_NE(Result.Err.find("\"store\" cannot be used: it is not absolute"), std::string::npos)
      << Result.Err;
  EXPECT_NE(Result.Err.find("ordwell --choose-folder"), std::string::npos) << Result.Err;
  EXPECT_FALSE(fs::exists(Out / "b.obk"));
}

TEST_F(CommandLineProgramTest, HelpVersionAndUsageErrors) {
  const TRunResult Help = Run({"--help"});
  EXPECT_EQ(Help.ExitCode, 0);
  EXPECT_EQ(Help.Out.rfind("Usage: ordwell", 0), 0u) << Help.Out;
  EXPECT_NE(Help.Out.find("--export SOFTWAREID FILE"), std::string::npos);
  EXPECT_NE(Help.Out.find("--choose-folder"), std::string::npos);

  const TRunResult Version = Run({"--version"});
  EXPECT_EQ(Version.ExitCode, 0);
  EXPECT_EQ(Version.Out, std::string("Ordwell ") + ORDWELL_VERSION + "\n");

  for (const std::vector<std::string>& Bad :
       {std::vector<std::string>{"--nonsense"}, {"--backup"}, {"--export", "1"}, {"--force"}}) {
    const TRunResult Result = Run(Bad);
    EXPECT_EQ(Result.ExitCode, 2) << Bad.front();
    EXPECT_NE(Result.Err.find("Usage: ordwell"), std::string::npos) << Result.Err;
    EXPECT_EQ(Result.Out, "");
  }
}

}  // namespace

namespace {

// ---- one instance per session ------------------------------------------------------------

// Programs that share a private session bus, with the database of CommandLineProgramTest.
class SessionBusTest : public CommandLineProgramTest {
 protected:
  void SetUp() override {
    CommandLineProgramTest::SetUp();
    RequireDisplay();
    if (!Bus.Available()) GTEST_SKIP() << "needs dbus-daemon (Debian package dbus-daemon)";
  }

  std::map<std::string, std::string> BusEnv() const {
    // The private bus starts no services, the accessibility bus among them: GTK would warn
    // that it is missing.
    return Env({{"DBUS_SESSION_BUS_ADDRESS", Bus.Address()}, {"NO_AT_BRIDGE", "1"}});
  }

  TSessionBus Bus;
};

TEST_F(SessionBusTest, SecondStartBringsTheRunningWindowToTheFrontAndEnds) {
  TOrdwellProcess First({}, BusEnv());
  const auto Window = WaitForWindow(First.Pid(), MainTitle, 90s);
  ASSERT_TRUE(Window) << First.Wait(1s).Err;
  ClearFocus();
  ASSERT_FALSE(WaitForFocus(*Window, 0s));

  const auto Started = std::chrono::steady_clock::now();
  const TRunResult Second = RunOrdwell({}, BusEnv(), 30s);
  EXPECT_EQ(Second.ExitCode, 0) << Second.Err;
  EXPECT_EQ(Second.Err, "");
  EXPECT_LT(std::chrono::steady_clock::now() - Started, 20s);

  EXPECT_TRUE(WaitForFocus(*Window, 10s));
  EXPECT_TRUE(First.Running());
  CloseWindow(*Window);
  EXPECT_EQ(First.Wait(60s).ExitCode, 0);
}

TEST_F(SessionBusTest, CommandLineJobsRunBesideTheRunningWindow) {
  TOrdwellProcess First({}, BusEnv());
  const auto Window = WaitForWindow(First.Pid(), MainTitle, 90s);
  ASSERT_TRUE(Window) << First.Wait(1s).Err;

  const fs::path BackUp = Out / "beside.obk";
  const TRunResult BackedUp = RunOrdwell({"--backup", BackUp.string()}, BusEnv(), 60s);
  EXPECT_EQ(BackedUp.ExitCode, 0) << BackedUp.Err;
  EXPECT_EQ(ReadFile(BackUp), ReadFile(DataBaseFile));
  const fs::path Report = Out / "beside.html";
  const TRunResult Exported = RunOrdwell({"--export", "1", Report.string()}, BusEnv(), 60s);
  EXPECT_EQ(Exported.ExitCode, 0) << Exported.Err;
  EXPECT_NE(ReadFile(Report).find("Alpha Editor"), std::string::npos);

  // Another folder would take the database away from under the running window.
  const TRunResult Choose = RunOrdwell({"--choose-folder"}, BusEnv(), 60s);
  EXPECT_EQ(Choose.ExitCode, 1);
  EXPECT_NE(Choose.Err.find("already running"), std::string::npos) << Choose.Err;
  EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellDSK"), StoreDir.string());

  EXPECT_TRUE(HasWindow(First.Pid(), MainTitle));
  CloseWindow(*Window);
  EXPECT_EQ(First.Wait(60s).ExitCode, 0);
}

}  // namespace
