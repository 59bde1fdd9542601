// Restoring a backup, the dated backups and their rotation, and switching the database
// folder, on real files: whatever is refused leaves the database byte for byte as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "base/KeyValueUtility.h"
#include "data/AutoBackUp.h"
#include "data/IDataAccess.h"
#include "data/Restore.h"

namespace fs = std::filesystem;

namespace {

class RestoreTest : public TRepositoryTest {
 protected:
  void SetUp() override {
    TRepositoryTest::SetUp();
    GlobalDataAccess = std::make_shared<TKCDataAccess>();
    AddProducts(3);
  }
  void TearDown() override {
    GlobalDataAccess.reset();
    TRepositoryTest::TearDown();
  }
  // A copy of the database as it is now, with a product added afterwards so the two differ.
  std::string MakeBackUp() {
    const std::string Backup = (FTemp.Path() / "backup.db").string();
    BackUpDataBase(Backup, false);
    return Backup;
  }
  std::string Folder() const { return BackUpFolder(); }
};

TEST_F(RestoreTest, AValidBackupReplacesTheDatabaseAfterSavingTheCurrentOne) {
  const std::string Backup = MakeBackUp();
  Softwares().InsertSoftware(MakeSoftware("After the backup"));
  const std::string Before = ReadFile(GetDataBaseFileName());

  const std::string Saved = RestoreDataBase(Backup);
  EXPECT_TRUE(ReadFile(Saved) == Before);
  EXPECT_TRUE(ReadFile(GetDataBaseFileName()) == ReadFile(Backup));
  // The open connection and the repositories are those of the new file.
  TKTSoftwares List;
  GlobalDataAccess->GetSoftwares()->GetSoftwareList(List);
  EXPECT_EQ(List.size(), 3u);
  EXPECT_EQ(FilesIn(GetDataBaseStoreDir()), std::vector<std::string>{"ordwell.db"});
}

TEST_F(RestoreTest, AnythingButAnOrdwellDataBaseIsRefusedAndNothingChanges) {
  const std::string Valid = ReadFile(MakeBackUp());
  const fs::path Dir = FTemp.Path();
  WriteFile(Dir / "truncated.db", Valid.substr(0, Valid.size() / 2 + 100));
  WriteFile(Dir / "text.db", "Product list\nOne\nTwo\n");
  WriteFile(Dir / "empty.db", "");
  {
    TSQLiteDatabase Other((Dir / "other.db").string());
    Other.ExecSQL("CREATE TABLE notes (ID INTEGER PRIMARY KEY, Body TEXT)");
    TSQLiteDatabase Narrow((Dir / "narrow.db").string());
    CreateSchema(Narrow);
    // A column an index holds cannot be dropped.
    Narrow.ExecSQL("DROP INDEX ItemRowsOfVersion");
    Narrow.ExecSQL("ALTER TABLE Items DROP COLUMN Notes");
  }
  struct TCase {
    std::string File;
    std::string Reason;
  };
  const TCase Cases[] = {
      {(Dir / "truncated.db").string(), "SQLite"},
      {(Dir / "text.db").string(), "not an intact SQLite database"},
      {(Dir / "empty.db").string(), "no table \"software\""},
      {(Dir / "other.db").string(), "no table \"software\""},
      {(Dir / "narrow.db").string(), "table \"Items\" has no column \"Notes\""},
      {(Dir / "missing.db").string(), "does not exist"},
      {Dir.string(), "is not a file"},
      {GetDataBaseFileName(), "is the database in use"},
      {GetDataBaseStoreDir() + "../store/ordwell.db", "is the database in use"},
  };
  const std::string Before = ReadFile(GetDataBaseFileName());
  for (const TCase& Case : Cases) {
    try {
      RestoreDataBase(Case.File);
      ADD_FAILURE() << Case.File << " was restored";
    } catch (const EKFileTransfer& Error) {
      EXPECT_NE(std::string(Error.what()).find(Case.Reason), std::string::npos)
          << Case.File << ": " << Error.what();
    }
    EXPECT_TRUE(ReadFile(GetDataBaseFileName()) == Before) << Case.File;
    EXPECT_FALSE(fs::exists(Folder())) << Case.File << " made a backup";
  }
  // Refused before the connection was touched: the repositories still work.
  EXPECT_EQ(Softwares().InsertSoftware(MakeSoftware("Still open")), 0);
}

TEST_F(RestoreTest, RotationKeepsExactlyTheNewestBackups) {
  TKCRegistryKeyValue::SetKeyValue(AutoBackUpKeepKey, "3", true);
  WriteFile(fs::path(Folder()) / "mine.db", "a file of the user's");
  std::vector<std::string> Made;
  for (int Count = 0; Count < 5; ++Count) Made.push_back(fs::path(WriteDatedBackUp()).filename());
  const std::vector<std::string> Kept(Made.end() - 3, Made.end());
  EXPECT_EQ(DatedBackUps(Folder()), Kept);
  EXPECT_TRUE(fs::exists(fs::path(Folder()) / "mine.db"));
  EXPECT_TRUE(ReadFile(Folder() + Kept.back()) == ReadFile(GetDataBaseFileName()));
  // A setting that is no number keeps the default.
  TKCRegistryKeyValue::SetKeyValue(AutoBackUpKeepKey, "lots", true);
  EXPECT_EQ(AutoBackUpKeep(), DefaultBackUpKeep);
}

TEST_F(RestoreTest, TheDailyBackupIsMadeOnceADayAndOnlyWhenOn) {
  EXPECT_NE(RunDailyBackUp("2026-12-15"), "");
  EXPECT_EQ(RunDailyBackUp("2026-12-15"), "");
  EXPECT_NE(RunDailyBackUp("2026-12-16"), "");
  EXPECT_EQ(DatedBackUps(Folder()).size(), 2u);
  TKCRegistryKeyValue::SetKeyValue(AutoBackUpKey, "False", true);
  EXPECT_EQ(RunDailyBackUp("2026-12-17"), "");
  EXPECT_EQ(BackUpBeforeImport(), "");
  EXPECT_EQ(DatedBackUps(Folder()).size(), 2u);
}

TEST_F(RestoreTest, AFailedDailyBackupRaisesAndIsTriedAgainNextTime) {
  WriteFile(fs::path(GetDataBaseStoreDir()) / "backups", "a file where the folder goes");
  EXPECT_THROW(RunDailyBackUp("2026-12-15"), EKFileTransfer);
  EXPECT_FALSE(TKCRegistryKeyValue::HasKey(AutoBackUpDayKey));
  fs::remove(fs::path(GetDataBaseStoreDir()) / "backups");
  EXPECT_NE(RunDailyBackUp("2026-12-15"), "");
}

TEST_F(RestoreTest, SwitchingFoldersCreatesTheSchemaOrKeepsTheOldDataBase) {
  const std::string Old = GetDataBaseStoreDir();
  const std::string Empty = (FTemp.Path() / "second").string();
  SwitchDataBaseFolder(Empty);
  EXPECT_EQ(GetDataBaseStoreDir(), Empty);
  EXPECT_EQ(TableNames(Empty + "/ordwell.db"), TableNames(FTemp.Path() / "store" / "ordwell.db"));
  TKTSoftwares List;
  GlobalDataAccess->GetSoftwares()->GetSoftwareList(List);
  EXPECT_TRUE(List.empty());

  const std::string Bad = (FTemp.Path() / "bad").string();
  WriteFile(fs::path(Bad) / "ordwell.db", "not a database");
  EXPECT_THROW(SwitchDataBaseFolder(Bad), EKFileTransfer);
  EXPECT_THROW(SwitchDataBaseFolder("relative/folder"), EKFileTransfer);
  EXPECT_EQ(GetDataBaseStoreDir(), Empty);
  EXPECT_EQ(ReadFile(fs::path(Bad) / "ordwell.db"), "not a database");

  SwitchDataBaseFolder(Old);
  GlobalDataAccess->GetSoftwares()->GetSoftwareList(List);
  EXPECT_EQ(List.size(), 3u);
}

TEST_F(RestoreTest, AnotherProgramsRestoreIsNoticedByTheOpenConnection) {
  const std::string Backup = MakeBackUp();
  EXPECT_FALSE(DataBaseFileMoved());
  {
    // What a second program does: its own connection (here: a rename over the file).
    const std::string Copy = GetDataBaseStoreDir() + "copy.db";
    fs::copy_file(Backup, Copy);
    fs::rename(Copy, GetDataBaseFileName());
  }
  EXPECT_TRUE(DataBaseFileMoved());
  ReopenDataBase();
  EXPECT_FALSE(DataBaseFileMoved());
}

}  // namespace
