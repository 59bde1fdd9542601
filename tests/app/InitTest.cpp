// Start-up on real settings files and real databases in temporary folders; the folder
// dialog is replaced by a recorded answer (the dialog itself is tested in a real window).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>

#include "AppTestSupport.h"
#include "app/Init.h"
#include "base/KeyValueUtility.h"
#include "data/sqlite/DataBase.h"

namespace {

const std::vector<std::string> OrdwellTables{"Items", "OWSystem", "software", "sqlite_sequence",
                                             "versions"};

class InitEnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigHome = Temp.Path() / "config";
    setenv("XDG_CONFIG_HOME", ConfigHome.c_str(), 1);
    TKCRegistryKeyValue::KeyPath = "Software\\Kalvoro\\KeyValue\\";
  }
  void TearDown() override { CloseDataBase(); }

  // Runs start-up; the folder dialog, when shown, answers Answer.
  void Start(const std::string& Answer) {
    InitEnvironment([&] {
      ++Asked;
      return Answer;
    });
  }

  std::string Folder(const std::string& Name) const { return (Temp.Path() / Name).string() + "/"; }

  TTempDir Temp;
  fs::path ConfigHome;
  int Asked = 0;
};

struct TFirstRunCase {
  const char* Name;
  const char* FirstRun;  // nullptr: missing
  const char* StoreDir;  // nullptr: missing; "@stored": a prepared folder
  bool DialogShown;
};

void PrintTo(const TFirstRunCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class FirstRunTable : public InitEnvironmentTest,
                      public ::testing::WithParamInterface<TFirstRunCase> {};

TEST_P(FirstRunTable, AsksWhenNeededAndUsesTheRightFolder) {
  const TFirstRunCase& Case = GetParam();
  const std::string Stored = Folder("stored");
  const std::string Chosen = Folder("chosen/deep");
  std::optional<std::string> StoreDir;
  if (Case.StoreDir) StoreDir = std::string(Case.StoreDir) == "@stored" ? Stored : Case.StoreDir;
  WriteSettings(ConfigHome, Case.FirstRun, StoreDir ? StoreDir->c_str() : nullptr);

  Start(Chosen);

  const std::string Used = Case.DialogShown ? Chosen : Stored;
  EXPECT_EQ(Asked, Case.DialogShown ? 1 : 0);
  EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellDSK"), Used);
  EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellFR"), Case.FirstRun ? Case.FirstRun : "True");
  EXPECT_EQ(TKCRegistryKeyValue::KeyPath, "Software\\Kalvoro\\Ordwell\\KeyValue\\");
  EXPECT_EQ(TableNames(Used + "ordwell.db"), OrdwellTables);
  ASSERT_NE(GlobalDataBase, nullptr);
  EXPECT_EQ(GlobalDataBase->GetTableString("SELECT count(*) FROM software"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, FirstRunTable,
    ::testing::Values(TFirstRunCase{"NothingStored", nullptr, nullptr, true},
                      // The first run asks even when a folder is stored, and replaces it.
                      TFirstRunCase{"FirstRunWithStoredFolder", nullptr, "@stored", true},
                      TFirstRunCase{"FolderMissing", "True", nullptr, true},
                      TFirstRunCase{"FolderEmpty", "True", "", true},
                      TFirstRunCase{"FolderStored", "True", "@stored", false},
                      // Only the marker's presence counts, not its content.
                      TFirstRunCase{"MarkerEmpty", "", "@stored", false},
                      TFirstRunCase{"MarkerFalse", "False", "@stored", false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(InitEnvironmentTest, SecondStartAsksNothingAndOpensTheSameDatabase) {
  const std::string Chosen = Folder("db");
  Start(Chosen);
  GlobalDataBase->ExecSQL("INSERT INTO software (SoftwareName) VALUES ('Kept')");
  CloseDataBase();

  Start(Folder("other"));

  EXPECT_EQ(Asked, 1);
  EXPECT_EQ(GlobalDataBase->GetTableString("SELECT SoftwareName FROM software"), "Kept");
}

TEST_F(InitEnvironmentTest, ExistingDatabaseIsAdoptedUnchanged) {
  const std::string Chosen = Folder("existing");
  const fs::path File = Chosen + "ordwell.db";
  {
    fs::create_directories(Chosen);
    TSQLiteDatabase Own(File.string());
    CreateSchema(Own);
    Own.ExecSQL("CREATE TABLE Mine (X INTEGER)");
  }
  const std::string Before = ReadFile(File);

  Start(Chosen);

  EXPECT_EQ(ReadFile(File), Before);
  EXPECT_EQ(TableNames(File).size(), OrdwellTables.size() + 1);
}

// A database without the program's tables is no database of the program: the start ends
// with the reason and the file stays as it was. An empty file is a database still to be
// made: it gets the tables.
TEST_F(InitEnvironmentTest, DatabaseWithoutTheTablesIsRefusedAndAnEmptyFileGetsThem) {
  const std::string Chosen = Folder("other");
  const fs::path File = Chosen + "ordwell.db";
  {
    fs::create_directories(Chosen);
    TSQLiteDatabase Own(File.string());
    Own.ExecSQL("CREATE TABLE Mine (X INTEGER)");
    Own.ExecSQL("CREATE TABLE versions (X INTEGER)");
  }
  const std::string Before = ReadFile(File);
  try {
    Start(Chosen);
    FAIL() << "a database without the tables was taken";
  } catch (const std::exception& Error) {
    EXPECT_NE(std::string(Error.what())
                  .find("\"" + File.string() +
                        "\" is not an Ordwell database: it has no tables software, Items, "
                        "OWSystem"),
              std::string::npos)
        << Error.what();
  }
  EXPECT_EQ(ReadFile(File), Before);

  fs::resize_file(File, 0);
  fs::permissions(File, static_cast<fs::perms>(0600));
  Start(Chosen);
  EXPECT_EQ(TableNames(File), OrdwellTables);
  EXPECT_EQ(fs::status(File).permissions() & fs::perms::all, static_cast<fs::perms>(0600));
}

TEST_F(InitEnvironmentTest, DeletedDatabaseAndFolderAreRecreatedWithoutAsking) {
  const std::string Chosen = Folder("gone/again");
  Start(Chosen);
  GlobalDataBase->ExecSQL("INSERT INTO software (SoftwareName) VALUES ('Lost')");
  CloseDataBase();
  fs::remove_all(Temp.Path() / "gone");

  Start(Folder("never"));

  EXPECT_EQ(Asked, 1);
  EXPECT_EQ(TableNames(Chosen + "ordwell.db"), OrdwellTables);
  EXPECT_EQ(GlobalDataBase->GetTableString("SELECT count(*) FROM software"), "0");
  // The folders made are the user's alone.
  EXPECT_EQ(fs::status(Temp.Path() / "gone/again").permissions() & fs::perms::all,
            fs::perms::owner_all);
}

TEST_F(InitEnvironmentTest, FolderTakenAsTypedWithoutTrailingDelimiter) {
  const std::string Typed = (Temp.Path() / "typed").string();
  Start(Typed);
  EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellDSK"), Typed);
  EXPECT_EQ(TableNames(Typed + "/ordwell.db"), OrdwellTables);
}

TEST_F(InitEnvironmentTest, MarkerIsWrittenBeforeTheFolderIsAsked) {
  // A run that ends while the dialog is open still counts as a run.
  EXPECT_THROW(InitEnvironment([&]() -> std::string {
                 EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellFR"), "True");
                 throw std::runtime_error("closed");
               }),
               std::runtime_error);
  EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellDSK"), "<missing>");
}

TEST_F(InitEnvironmentTest, UncreatableFolderIsStoredAndTheOpenFails) {
  WriteFile(Temp.Path() / "plain", "a file, not a folder");
  const std::string Impossible = (Temp.Path() / "plain/sub").string() + "/";
  try {
    Start(Impossible);
    FAIL() << "start-up went on without a database";
  } catch (const std::exception& Error) {
    EXPECT_NE(std::string(Error.what()).find("\"" + Impossible + "\" cannot be used"),
              std::string::npos)
        << Error.what();
  }
  // Stored before the database was tried: the next start fails the same way, unasked.
  EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellDSK"), Impossible);
  EXPECT_ANY_THROW(Start(Folder("never")));
  EXPECT_EQ(Asked, 1);
}

TEST_F(InitEnvironmentTest, ChooseFolderAsksEvenWhenAFolderIsStored) {
  const std::string Stored = Folder("stored");
  WriteSettings(ConfigHome, "True", Stored.c_str());
  InitEnvironment(
      [&] {
        ++Asked;
        return Folder("chosen");
      },
      TKTFolderChoice::fcAlways);
  EXPECT_EQ(Asked, 1);
  EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellDSK"), Folder("chosen"));
  EXPECT_EQ(TableNames(Folder("chosen") + "ordwell.db"), OrdwellTables);
}

// A stored folder that cannot be used stops the start with an error that names it, says why,
// and tells how to choose another; nothing is created anywhere else instead.
TEST_F(InitEnvironmentTest, UnusableStoredFolderIsNamedWithTheWayOut) {
  const fs::path Work = Temp.Path() / "work";
  fs::create_directories(Work);
  WriteFile(Temp.Path() / "file", "a file, not a folder");
  const fs::path ReadOnly = Temp.Path() / "readonly";
  fs::create_directories(ReadOnly);
  fs::permissions(ReadOnly, fs::perms::owner_read | fs::perms::owner_exec);
  const struct {
    std::string Stored;
    const char* Reason;
  } Cases[] = {{"Tracker", "it is not absolute"},
               {"~/Tracker", "it is not absolute"},
               {(Temp.Path() / "file").string(), "it is a file"},
               {(Temp.Path() / "file/sub/").string(), "it cannot be created"},
               {ReadOnly.string(), "it cannot be written"}};
  const fs::path OldCurrent = fs::current_path();
  fs::current_path(Work);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Stored);
    // The owner's missing write permission does not stop root.
    if (Case.Stored == ReadOnly.string() && geteuid() == 0) continue;
    WriteSettings(ConfigHome, "True", Case.Stored.c_str());
    try {
      Start(Folder("never"));
      ADD_FAILURE() << "start-up went on";
    } catch (const std::exception& Error) {
      const std::string Message = Error.what();
      EXPECT_EQ(Message.rfind("The database folder \"" + Case.Stored + "\" cannot be used: ", 0),
                0u)
          << Message;
      EXPECT_NE(Message.find(Case.Reason), std::string::npos) << Message;
      EXPECT_NE(Message.find("Start \"ordwell --choose-folder\" to choose another folder"),
                std::string::npos)
          << Message;
    }
    EXPECT_EQ(Asked, 0);
    EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellDSK"), Case.Stored);
    EXPECT_EQ(GlobalDataBase, nullptr);
  }
  fs::current_path(OldCurrent);
  EXPECT_TRUE(fs::is_empty(Work));
  EXPECT_TRUE(fs::is_empty(ReadOnly));
  fs::permissions(ReadOnly, fs::perms::owner_all);
}

TEST_F(InitEnvironmentTest, FileThatIsNotADatabaseIsRefusedAndKept) {
  const std::string Chosen = Folder("notdb");
  const std::string Bytes = "These are my notes, not a database.\n";
  WriteFile(Chosen + "ordwell.db", Bytes);
  try {
    Start(Chosen);
    FAIL() << "a text file was taken for a database";
  } catch (const std::exception& Error) {
    EXPECT_NE(std::string(Error.what()).find("File opened that is not a database file"),
              std::string::npos)
        << Error.what();
  }
  EXPECT_EQ(ReadFile(Chosen + "ordwell.db"), Bytes);
}

TEST(TKCInitTest, IsFirstRunWritesTheMarkerOnce) {
  TTempDir Temp;
  setenv("XDG_CONFIG_HOME", Temp.Path().c_str(), 1);
  TKCRegistryKeyValue::KeyPath = OrdwellKeyPath;
  EXPECT_TRUE(TKCInit::IsFirstRun());
  EXPECT_EQ(TKCRegistryKeyValue::GetKeyValue("OrdwellFR"), "True");
  EXPECT_FALSE(TKCInit::IsFirstRun());
}

TEST(TKCInitTest, CheckHaveDataBaseReportsWhatWasThereAndCreatesOnlyWhenAllowed) {
  TTempDir Temp;
  setenv("XDG_CONFIG_HOME", Temp.Path().c_str(), 1);
  TKCRegistryKeyValue::KeyPath = OrdwellKeyPath;
  SetDataBaseStoreDir((Temp.Path() / "db").string());
  const fs::path File = Temp.Path() / "db/ordwell.db";
  fs::create_directories(File.parent_path());

  EXPECT_FALSE(TKCInit::CheckHaveDataBase(false));
  EXPECT_FALSE(fs::exists(File));
  EXPECT_FALSE(TKCInit::CheckHaveDataBase(true));
  EXPECT_EQ(TableNames(File), OrdwellTables);
  EXPECT_TRUE(TKCInit::CheckHaveDataBase(true));
}

}  // namespace
