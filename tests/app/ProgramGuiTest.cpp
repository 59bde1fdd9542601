// The built program run as a user would run it, with its windows on the display: the first
// start with its folder dialog, start-up failures, and one instance per session.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "ProgramFixture.h"
#include "base/ApplicationId.h"
#include "support/XWindows.h"

namespace {

// The main window's title names the database it opened.
std::string MainTitle(const std::string& DataBaseFile) {
  return "Ordwell - " + DataBaseFile;
}
const char* const FolderTitle = "Select Database store path";

// ---- the window ----------------------------------------------------------------------

TEST_F(ProgramTest, FirstStartAsksForTheFolderThenShowsTheMainWindow) {
  RequireDisplay();
  const std::string Default = DataHome.string() + "/Ordwell/";
  {
    // The folder dialog is accepted as shown, with the default folder in it.
    TOrdwellProcess First({}, Env({{"ORDWELL_ACCEPT_DEFAULT_FOLDER", "1"}}));
    const auto Window = WaitForWindow(First.Pid(), MainTitle(Default + "ordwell.db"), 90s);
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
    const auto Window = WaitForWindow(Second.Pid(), MainTitle(Default + "ordwell.db"), 90s);
    ASSERT_TRUE(Window) << Second.Wait(1s).Err;
    EXPECT_FALSE(HasWindow(Second.Pid(), FolderTitle));
    // The desktop file's StartupWMClass: the launcher knows the window as its program's.
    EXPECT_EQ(WindowClass(*Window), std::string(ApplicationID) + " " + ApplicationID);
    CloseWindow(*Window);
    EXPECT_EQ(Second.Wait(60s).ExitCode, 0);
  }
}

TEST_F(ProgramTest, ClosingTheWindowStoresItsPlaceAndTheNextStartOpensThere) {
  RequireDisplay();
  {
    // A first start opens maximised; the close box stores that.
    TOrdwellProcess First({}, Env({{"ORDWELL_ACCEPT_DEFAULT_FOLDER", "1"}}));
    const auto Window =
        WaitForWindow(First.Pid(), MainTitle(DataHome.string() + "/Ordwell/ordwell.db"), 90s);
    ASSERT_TRUE(Window) << First.Wait(1s).Err;
    CloseWindow(*Window);
    ASSERT_EQ(First.Wait(60s).ExitCode, 0);
    EXPECT_EQ(ReadSetting(ConfigHome, "WindowMaximized"), "True");
    EXPECT_EQ(ReadSetting(ConfigHome, "TreeWidth"), "217");
  }
  // As a window left at 900 x 650 with a wider tree stored it.
  for (const auto& [Key, Value] : {std::pair{"WindowMaximized", "False"},
                                   {"WindowWidth", "900"},
                                   {"WindowHeight", "650"},
                                   {"TreeWidth", "300"}})
    WriteSetting(ConfigHome, Key, Value);
  TOrdwellProcess Second({}, Env());
  const auto Window =
      WaitForWindow(Second.Pid(), MainTitle(DataHome.string() + "/Ordwell/ordwell.db"), 90s);
  ASSERT_TRUE(Window) << Second.Wait(1s).Err;
  EXPECT_EQ(WindowSize(*Window), std::make_pair(900, 650));
  CloseWindow(*Window);
  ASSERT_EQ(Second.Wait(60s).ExitCode, 0);
  EXPECT_EQ(ReadSetting(ConfigHome, "WindowMaximized"), "False");
  EXPECT_EQ(ReadSetting(ConfigHome, "WindowWidth"), "900");
  EXPECT_EQ(ReadSetting(ConfigHome, "TreeWidth"), "300");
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
  const auto Window = WaitForWindow(Program.Pid(), MainTitle(Default + "ordwell.db"), 90s);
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
  const auto FirstWindow =
      WaitForWindow(First.Pid(), MainTitle((Temp.Path() / "db/ordwell.db").string()), 90s);
  const auto SecondWindow =
      WaitForWindow(Second.Pid(), MainTitle((Temp.Path() / "db/ordwell.db").string()), 90s);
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
    ::testing::Values(
        TStartFailure{"FolderCannotBeCreated",
                      [](const fs::path& Temp, const fs::path& ConfigHome) {
                        WriteFile(Temp / "plain", "a file where a folder should be");
                        WriteSettings(ConfigHome, "True", (Temp / "plain/sub/").c_str());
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
                        WriteFile(Temp / "db/ordwell.db", "Shopping list: milk, bread.\n");
                        WriteSettings(ConfigHome, "True", (Temp / "db/").c_str());
                        return Temp / "db/ordwell.db";
                      },
                      "File opened that is not a database file"},
        TStartFailure{
            "DataBaseWithoutTheTables",
            [](const fs::path& Temp, const fs::path& ConfigHome) {
              fs::create_directories(Temp / "db");
              TSQLiteDatabase(Temp / "db/ordwell.db").ExecSQL("CREATE TABLE Mine (X INTEGER)");
              WriteSettings(ConfigHome, "True", (Temp / "db/").c_str());
              return Temp / "db/ordwell.db";
            },
            "is not an Ordwell database: it has no tables software, "
            "versions, Items, OWSystem"},
        TStartFailure{"SettingsAreNotAKeyFile",
                      [](const fs::path&, const fs::path& ConfigHome) {
                        WriteFile(SettingsFile(ConfigHome), "[unclosed group\nnot = a key file\n");
                        return SettingsFile(ConfigHome);
                      },
                      "is not a valid settings file"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// What a folder removed while the window ran may leave: nothing, or an empty file. A start
// makes the database there with its tables and opens the window.
TEST_F(ProgramTest, AStartMakesAMissingFolderOrAnEmptyFileADatabase) {
  RequireDisplay();
  const fs::path Folder = Temp.Path() / "db";
  WriteSettings(ConfigHome, "True", (Folder.string() + "/").c_str());
  for (const bool EmptyFile : {false, true}) {
    SCOPED_TRACE(EmptyFile ? "empty file" : "no folder");
    fs::remove_all(Folder);
    if (EmptyFile) WriteFile(Folder / "ordwell.db", "");
    TOrdwellProcess Program({}, Env());
    const auto Window =
        WaitForWindow(Program.Pid(), MainTitle((Folder / "ordwell.db").string()), 90s);
    ASSERT_TRUE(Window) << Program.Wait(1s).Err;
    EXPECT_EQ(
        TableNames(Folder / "ordwell.db"),
        (std::vector<std::string>{"Items", "OWSystem", "software", "sqlite_sequence", "versions"}));
    CloseWindow(*Window);
    const TRunResult Result = Program.Wait(60s);
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(Result.Err, "");
  }
}

TEST_F(ProgramTest, FailedStartLeavesTheFolderStoredAndFailsAgainUnasked) {
  RequireDisplay();
  WriteFile(Temp.Path() / "plain", "x");
  const std::string Impossible = (Temp.Path() / "plain/sub/").string();
  WriteSettings(ConfigHome, "True", Impossible.c_str());
  EXPECT_EQ(RunOrdwell({}, Env(), 60s).ExitCode, 1);
  EXPECT_EQ(RunOrdwell({}, Env(), 60s).ExitCode, 1);
  EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellDSK"), Impossible);
}

// A server the window cannot open, given or stored, is a start-up error with the reason; the
// file and the stored choice stay as they were.
TEST_F(ProgramTest, AServerThatCannotBeOpenedIsAStartUpError) {
  RequireDisplay();
  const fs::path Folder = Temp.Path() / "db";
  WriteSettings(ConfigHome, "True", (Folder.string() + "/").c_str());
  const TRunResult Given =
      RunOrdwell({"--database", "postgresql://ann:hunter2@127.0.0.1:1/team"}, Env(), 60s);
  EXPECT_EQ(Given.ExitCode, 1);
  EXPECT_NE(Given.Err.find("could not connect to the database"), std::string::npos) << Given.Err;
  EXPECT_EQ(Given.Err.find("hunter2"), std::string::npos) << Given.Err;
  EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellDataBaseUri"), "<missing>");

  WriteSetting(ConfigHome, "OrdwellDataBaseUri", "service=team");
  const TRunResult Stored = RunOrdwell({}, Env(), 60s);
  EXPECT_EQ(Stored.ExitCode, 1);
  EXPECT_NE(Stored.Err.find("service=team"), std::string::npos) << Stored.Err;
  EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellDataBaseUri"), "service=team");
  EXPECT_FALSE(fs::exists(Folder));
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
  const auto Main =
      WaitForWindow(Choose.Pid(), MainTitle((Temp.Path() / "Fixed/ordwell.db").string()), 90s);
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
  const auto Main = WaitForWindow(Choose.Pid(), MainTitle(Stored + "ordwell.db"), 90s);
  ASSERT_TRUE(Main) << Choose.Wait(1s).Err;
  EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellDSK"), Stored);
  EXPECT_TRUE(fs::is_regular_file(Stored + "ordwell.db"));
  CloseWindow(*Main);
  EXPECT_EQ(Choose.Wait(60s).ExitCode, 0);
}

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
  const auto Window = WaitForWindow(First.Pid(), MainTitle(DataBaseFile.string()), 90s);
  ASSERT_TRUE(Window) << First.Wait(1s).Err;
  ClearFocus();
  ASSERT_FALSE(WaitForFocus(*Window, 0s));
  // Other tests' windows share the display and may take the focus again at any moment: the
  // window's FocusIn tells that the program gave it the focus, whoever has it by the time we
  // look. From here on only the program can give its window the focus.
  TFocusWatch Focus(*Window);

  const auto Started = std::chrono::steady_clock::now();
  const TRunResult Second = RunOrdwell({}, BusEnv(), 30s);
  EXPECT_EQ(Second.ExitCode, 0) << Second.Err;
  EXPECT_EQ(Second.Err, "");
  EXPECT_LT(std::chrono::steady_clock::now() - Started, 20s);

  EXPECT_TRUE(Focus.WaitForFocusIn(30s));
  EXPECT_TRUE(First.Running());
  CloseWindow(*Window);
  EXPECT_EQ(First.Wait(60s).ExitCode, 0);
}

TEST_F(SessionBusTest, CommandLineJobsRunBesideTheRunningWindow) {
  TOrdwellProcess First({}, BusEnv());
  const auto Window = WaitForWindow(First.Pid(), MainTitle(DataBaseFile.string()), 90s);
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
  // So would another database: the start says so instead of showing the running window's.
  const TRunResult Other = RunOrdwell({"--database", "service=team"}, BusEnv(), 60s);
  EXPECT_EQ(Other.ExitCode, 1);
  EXPECT_NE(Other.Err.find("already running on its own database; service=team was not opened"),
            std::string::npos)
      << Other.Err;
  EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellDataBaseUri"), "<missing>");

  EXPECT_TRUE(HasWindow(First.Pid(), MainTitle(DataBaseFile.string())));
  CloseWindow(*Window);
  EXPECT_EQ(First.Wait(60s).ExitCode, 0);
}

}  // namespace
