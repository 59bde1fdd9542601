// Restoring a backup, the dated backups and their rotation, and switching the database
// folder, on real files: whatever is refused leaves the database byte for byte as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "TestSupport.h"
#include "base/KeyValueUtility.h"
#include "data/Store.h"
#include "data/records/IDataAccess.h"
#include "data/safety/AutoBackUp.h"
#include "data/safety/BackUp.h"
#include "data/safety/Restore.h"
#include "data/sqlite/SQLiteBackup.h"
#include "support/ForeignWrite.h"

namespace fs = std::filesystem;

namespace {

class RestoreTest : public TRepositoryTest {
 protected:
  // Every test starts from a database with three products and a data access layer. TearDown drops
  // the data access before the base class tears the database down.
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
    // The name is fixed, so the last test removes the previous file before each call.
    const std::string Backup = (FTemp.Path() / "backup.db").string();
    BackUpDataBase(Backup, false);
    return Backup;
  }
  // The folder that DatedBackUps reads. A refused restore must not even create it.
  std::string Folder() const { return BackUpFolder(); }

  // The rows of the four tables and the schema, as a user with the sqlite3 shell sees them.
  static std::string Content(const fs::path& File) {
    // Rows and schema are compared, not bytes, so two files with the same data compare equal even
    // if their pages are laid out differently.
    std::string Text;
    for (const char* Table : {"software", "versions", "Items", "OWSystem"})
      Text += DumpRows(File, Table);
    return Text + Schema(File);
  }
  static std::string Schema(const fs::path& File) {
    // Sorted by name, so the order in which objects were created does not matter.
    return DumpRows(File, "(SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name)");
  }
  static std::string JournalMode(const fs::path& File) {
    // Any mode other than WAL, such as truncate or memory, reads as "delete".
    return ::QueryInt(File,
                      "SELECT count(*) FROM pragma_journal_mode WHERE journal_mode = 'wal'") == 1
               ? "wal"
               : "delete";
  }
};

TEST_F(RestoreTest, AValidBackupReplacesTheDatabaseAfterSavingTheCurrentOne) {
  const std::string Backup = MakeBackUp();
  Softwares().InsertSoftware(MakeSoftware("After the backup"));
  // The database now has four products, while the backup has three.
  const std::string Before = ReadFile(GetDataBaseFileName());

  // Restore returns the path of the copy it made of the database it replaced.
  const std::string Saved = DataStore().Restore(Backup);
  EXPECT_TRUE(ReadFile(Saved) == Before);
  EXPECT_EQ(Content(GetDataBaseFileName()), Content(Backup));
  // The open connection and the repositories are those of the new file.
  TKTSoftwares List;
  GlobalDataAccess->GetSoftwares()->GetSoftwareList(List);
  // Three products show that the live connection now reads the restored file.
  EXPECT_EQ(List.size(), 3u);
  // Only the database file is left in the store folder, with no journal and no copy.
  EXPECT_EQ(FilesIn(GetDataBaseStoreDir()), std::vector<std::string>{"ordwell.db"});
}

// A damaged database is what a restore is for: it is saved as it is, byte for byte, and the
// backup takes its place.
TEST_F(RestoreTest, ADamagedDataBaseIsSavedAsItIsAndRestored) {
  const std::string Backup = MakeBackUp();
  GlobalDataBase->ExecSQL("BEGIN");
  // Two hundred rows with 500-character names spread the file over many pages. This puts the last
  // page well away from the first, which holds the file header.
  for (int Count = 0; Count < 200; ++Count)
    Softwares().InsertSoftware(MakeSoftware("Padding " + std::string(500, 'x')));
  GlobalDataBase->ExecSQL("COMMIT");
  const std::string File = GetDataBaseFileName();
  const auto PageSize = static_cast<std::size_t>(::QueryInt(File, "PRAGMA page_size"));
  std::string Bytes = ReadFile(File);
  // A b-tree page header that claims more cells than the page can hold.
  for (std::size_t At = Bytes.size() - PageSize; At < Bytes.size() - PageSize + 120; At += 6)
    Bytes.replace(At, 6, std::string("\x0d\x00\x00\x00\xff\xff", 6));
  // The twenty 6-byte writes above covered the first 120 bytes of the last page.
  WriteFile(File, Bytes);
  // The damage is real enough that a plain backup refuses the file, and this is checked before the
  // restore is tried.
  ASSERT_THROW(BackUpDataBase((FTemp.Path() / "refused.db").string(), false), EKFileTransfer);

  const std::string Saved = DataStore().Restore(Backup);
  // The saved copy holds the damaged bytes unchanged.
  EXPECT_TRUE(ReadFile(Saved) == Bytes);
  EXPECT_EQ(Content(File), Content(Backup));
  TKTSoftwares List;
  GlobalDataAccess->GetSoftwares()->GetSoftwareList(List);
  EXPECT_EQ(List.size(), 3u);
}

TEST_F(RestoreTest, AnythingButAnOrdwellDataBaseIsRefusedAndNothingChanges) {
  const std::string Valid = ReadFile(MakeBackUp());
  const fs::path Dir = FTemp.Path();
  // Half the valid file plus 100 bytes makes a cut-off database.
  WriteFile(Dir / "truncated.db", Valid.substr(0, Valid.size() / 2 + 100));
  WriteFile(Dir / "text.db", "Product list\nOne\nTwo\n");
  // A zero-length file opens in SQLite as an empty database, so it is refused for its missing
  // table.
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
  // The last case reaches the live file through "../store/". The path differs in text from the
  // live one but names the same file, and it must still be recognised.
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
  // Each case must fail with EKFileTransfer naming its reason, leave the live file byte for byte,
  // and make no backup folder. Any other exception ends the test.
  for (const TCase& Case : Cases) {
    try {
      DataStore().Restore(Case.File);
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

// A backup another tool left in WAL mode: its committed rows are in its -wal file only.
TEST_F(RestoreTest, AWalBackupIsReadWithItsWalAndLeavesNothingBehind) {
  const fs::path Dir = FTemp.Path() / "other tool";
  fs::create_directories(Dir);
  {
    TSQLiteDatabase Tool((FTemp.Path() / "tool.db").string());
    CreateSchema(Tool);
    Tool.GetTableString("PRAGMA journal_mode=WAL");
    // In WAL mode the row stays in tool.db-wal while Tool is open, and Tool is still open when
    // both copies are made.
    Tool.ExecSQL("INSERT INTO software (SoftwareName) VALUES ('Only in the WAL')");
    // What the tool leaves when it ends without a checkpoint.
    fs::copy_file(FTemp.Path() / "tool.db", Dir / "wal.obk");
    fs::copy_file(FTemp.Path() / "tool.db-wal", Dir / "wal.obk-wal");
  }
  const std::string Backup = (Dir / "wal.obk").string();
  // The backup's main file and WAL bytes together, kept to show that the restore leaves both
  // untouched.
  const std::string BackupBytes = ReadFile(Backup) + ReadFile(Backup + "-wal");

  DataStore().Restore(Backup);
  TKTSoftwares List;
  GlobalDataAccess->GetSoftwares()->GetSoftwareList(List);
  ASSERT_EQ(List.size(), 1u);
  EXPECT_EQ(List[0].SoftwareName, "Only in the WAL");
  // The live database was in rollback mode and stays so, whatever mode the backup had.
  EXPECT_EQ(JournalMode(GetDataBaseFileName()), "delete");
  // No -wal or -shm file is left in the store folder.
  EXPECT_EQ(FilesIn(GetDataBaseStoreDir()), std::vector<std::string>{"ordwell.db"});
  // The backup's folder is also left with only the two copied files, unchanged.
  EXPECT_EQ(FilesIn(Dir), (std::vector<std::string>{"wal.obk", "wal.obk-wal"}));
  EXPECT_TRUE(ReadFile(Backup) + ReadFile(Backup + "-wal") == BackupBytes);
}

TEST_F(RestoreTest, TheDataBaseKeepsItsJournalMode) {
  const std::string Backup = MakeBackUp();
  // The live database switches to WAL after the backup was made in rollback mode.
  GlobalDataBase->GetTableString("PRAGMA journal_mode=WAL");
  Softwares().InsertSoftware(MakeSoftware("After the backup"));
  DataStore().Restore(Backup);
  // The restored file takes the live file's journal mode, not the backup's. Its three rows show
  // that it holds the backup's data.
  EXPECT_EQ(JournalMode(GetDataBaseFileName()), "wal");
  EXPECT_EQ(CountRows(GetDataBaseFileName(), "software"), 3);
  // Back in rollback-journal mode, it stays there.
  GlobalDataBase->GetTableString("PRAGMA journal_mode=DELETE");
  DataStore().Restore(Backup);
  EXPECT_EQ(JournalMode(GetDataBaseFileName()), "delete");
}

// Backups made or changed by other tools: only the program's tables, columns and indexes are
// restored, and the program's own writes then do what they always do.
TEST_F(RestoreTest, NothingButTheProgramsTablesAndIndexesIsRestored) {
  // Fresh is the schema the program made itself, and it is compared after each restore.
  AddVersionTo(1, "1.0");
  AddLooseItem(1, 1, "An item", itBug);
  const std::string Fresh = Schema(GetDataBaseFileName());
  struct TCase {
    std::string Change;
    std::string LeftOut;
  } const Cases[] = {
      {"CREATE TRIGGER Wipe AFTER INSERT ON software BEGIN DELETE FROM software WHERE ID <> "
       "new.ID; END",
       "trigger \"Wipe\""},
      {"CREATE VIEW Everything AS SELECT * FROM Items", "view \"Everything\""},
      {"CREATE TABLE Secrets (Body TEXT); INSERT INTO Secrets VALUES ('kept elsewhere')",
       "table \"Secrets\""},
      {"CREATE INDEX ByName ON software (SoftwareName)", "index \"ByName\""},
      {"ALTER TABLE software ADD COLUMN Extra TEXT DEFAULT 'more'",
       "column \"Extra\" of table \"software\""},
      // Other column types: the values are stored as the program's own columns store them.
      {"ALTER TABLE software RENAME TO old; CREATE TABLE software (ID INTEGER PRIMARY KEY, "
       "SoftwareName BLOB, CreatedTime TEXT, Status TEXT, Notes INTEGER); INSERT INTO software "
       "SELECT ID, SoftwareName, CAST(CreatedTime AS TEXT), CAST(Status AS TEXT), Notes FROM "
       "old; DROP TABLE old",
       ""},
  };
  const std::string Original = MakeBackUp();
  // Each case copies the untouched backup and changes it the way another tool would, then restores
  // it. Afterwards the live schema must equal Fresh and the data must equal the original backup.
  for (const TCase& Case : Cases) {
    const std::string Backup = (FTemp.Path() / "changed.db").string();
    fs::copy_file(Original, Backup, fs::copy_options::overwrite_existing);
    ExecOnFile(Backup, Case.Change);
    std::vector<std::string> LeftOut;
    // LeftOut collects what the restore dropped. LeftOutText turns it into the message below, or
    // "" when nothing was dropped.
    DataStore().Restore(Backup, &LeftOut);
    EXPECT_EQ(Schema(GetDataBaseFileName()), Fresh) << Case.Change;
    EXPECT_EQ(Content(GetDataBaseFileName()), Content(Original)) << Case.Change;
    EXPECT_EQ(
        LeftOutText(LeftOut),
        Case.LeftOut.empty() ? "" : "Left out, as no part of an Ordwell database: " + Case.LeftOut)
        << Case.Change;
    // An insert after the restore must add a row. If the Wipe trigger had been restored, it would
    // delete the other rows and the count would not reach four.
    EXPECT_EQ(GlobalDataAccess->GetSoftwares()->InsertSoftware(MakeSoftware("Added after")), 0);
    // Four is the backup's three products plus the one just added.
    EXPECT_EQ(CountRows(GetDataBaseFileName(), "software"), 4) << Case.Change;
  }
}

TEST_F(RestoreTest, ValuesTheProgramCannotShowAreRefusedByName) {
  AddVersionTo(1, "1.0");
  AddLooseItem(1, 1, "An item", itBug);
  const std::string Original = MakeBackUp();
  // 4294967296, 4294967297 and 3000000000 all lie above the largest signed 32-bit value, and -5 is
  // negative. The other cases put text where numbers are stored.
  struct TCase {
    std::string Change;
    std::string Reason;
  } const Cases[] = {
      {"UPDATE software SET ID = 4294967296 WHERE ID = 3",
       "its table \"software\" has the ID 4294967296"},
      {"UPDATE Items SET ID = -5", "its table \"Items\" has the ID -5"},
      {"UPDATE software SET Status = 'finished' WHERE ID = 2",
       "in its table \"software\", the row with ID 2 holds 'finished' in column \"Status\""},
      {"UPDATE versions SET SoftwareID = 4294967297", "holds 4294967297 in column \"SoftwareID\""},
      {"UPDATE software SET CreatedTime = 'yesterday' WHERE ID = 1",
       "the row with ID 1 holds 'yesterday' in column \"CreatedTime\""},
      {"UPDATE sqlite_sequence SET seq = 3000000000 WHERE name = 'software'",
       "its table \"software\" numbers its next rows after 3000000000"},
      {"ALTER TABLE Items RENAME TO old; CREATE TABLE Items (ID TEXT, SoftwareID, VersionID, "
       "SortDescription, Notes, ItemType, Status, CreatedTime); INSERT INTO Items (ID) VALUES "
       "('first'); DROP TABLE old",
       "its table \"Items\" has a row whose ID is no whole number"},
  };
  const std::string Before = Content(GetDataBaseFileName());
  // Every change must be refused before anything is written, with a message naming the table, row
  // or column. The live content stays as Before, and no backup folder appears.
  for (const TCase& Case : Cases) {
    const std::string Backup = (FTemp.Path() / "changed.db").string();
    fs::copy_file(Original, Backup, fs::copy_options::overwrite_existing);
    ExecOnFile(Backup, Case.Change);
    try {
      DataStore().Restore(Backup);
      ADD_FAILURE() << Case.Change << " was restored";
    } catch (const EKFileTransfer& Error) {
      EXPECT_NE(std::string(Error.what()).find(Case.Reason), std::string::npos)
          << Case.Change << ": " << Error.what();
    }
    EXPECT_EQ(Content(GetDataBaseFileName()), Before) << Case.Change;
    EXPECT_FALSE(fs::exists(Folder())) << Case.Change << " made a backup";
  }
}

TEST_F(RestoreTest, RotationKeepsExactlyTheNewestBackups) {
  // Keeps three dated backups. The setting is a string in the key-value store.
  TKCRegistryKeyValue::SetKeyValue(AutoBackUpKeepKey, "3", true);
  // The user's own file in the backup folder is neither counted nor removed by rotation.
  WriteFile(fs::path(Folder()) / "mine.db", "a file of the user's");
  std::vector<std::string> Made;
  for (int Count = 0; Count < 5; ++Count) Made.push_back(fs::path(WriteDatedBackUp()).filename());
  // The last three made. DatedBackUps must list them oldest first, in the order they were made.
  const std::vector<std::string> Kept(Made.end() - 3, Made.end());
  EXPECT_EQ(DatedBackUps(Folder()), Kept);
  EXPECT_TRUE(fs::exists(fs::path(Folder()) / "mine.db"));
  // The newest backup equals the current database byte for byte. Folder() is joined by plain
  // concatenation here, so it ends in a separator.
  EXPECT_TRUE(ReadFile(Folder() + Kept.back()) == ReadFile(GetDataBaseFileName()));
  // A setting that is no number keeps the default.
  TKCRegistryKeyValue::SetKeyValue(AutoBackUpKeepKey, "lots", true);
  EXPECT_EQ(AutoBackUpKeep(), DefaultBackUpKeep);
}

TEST_F(RestoreTest, TheDailyBackupIsMadeOnceADayAndOnlyWhenOn) {
  // A non-empty return is the path of the backup that was made. The same day string a second time
  // makes none, and a new day makes one.
  EXPECT_NE(RunDailyBackUp("2026-12-15"), "");
  EXPECT_EQ(RunDailyBackUp("2026-12-15"), "");
  EXPECT_NE(RunDailyBackUp("2026-12-16"), "");
  EXPECT_EQ(DatedBackUps(Folder()).size(), 2u);
  // Turning AutoBackUpKey off stops both the daily backup and the backup before an import.
  TKCRegistryKeyValue::SetKeyValue(AutoBackUpKey, "False", true);
  EXPECT_EQ(RunDailyBackUp("2026-12-17"), "");
  EXPECT_EQ(BackUpBeforeImport(), "");
  EXPECT_EQ(DatedBackUps(Folder()).size(), 2u);
}

TEST_F(RestoreTest, AFailedDailyBackupRaisesAndIsTriedAgainNextTime) {
  // A plain file where the backup folder goes makes the backup fail.
  WriteFile(fs::path(GetDataBaseStoreDir()) / "backups", "a file where the folder goes");
  EXPECT_THROW(RunDailyBackUp("2026-12-15"), EKFileTransfer);
  // The day is not recorded on failure, so the next call on the same day tries again.
  EXPECT_FALSE(TKCRegistryKeyValue::HasKey(AutoBackUpDayKey));
  fs::remove(fs::path(GetDataBaseStoreDir()) / "backups");
  EXPECT_NE(RunDailyBackUp("2026-12-15"), "");
}

TEST_F(RestoreTest, SwitchingFoldersCreatesTheSchemaOrKeepsTheOldDataBase) {
  const std::string Old = GetDataBaseStoreDir();
  const std::string Empty = (FTemp.Path() / "second").string();
  // An empty folder gets a new database with the same tables as the original store, and no
  // products.
  DataStore().SwitchFolder(Empty);
  EXPECT_EQ(GetDataBaseStoreDir(), Empty);
  EXPECT_EQ(TableNames(Empty + "/ordwell.db"), TableNames(FTemp.Path() / "store" / "ordwell.db"));
  TKTSoftwares List;
  GlobalDataAccess->GetSoftwares()->GetSoftwareList(List);
  EXPECT_TRUE(List.empty());

  const std::string Bad = (FTemp.Path() / "bad").string();
  WriteFile(fs::path(Bad) / "ordwell.db", "not a database");
  // A folder holding a file that is not a database is refused, and so is a relative path. The
  // current folder stays, and the bad file is left untouched.
  EXPECT_THROW(DataStore().SwitchFolder(Bad), EKFileTransfer);
  EXPECT_THROW(DataStore().SwitchFolder("relative/folder"), EKFileTransfer);
  EXPECT_EQ(GetDataBaseStoreDir(), Empty);
  EXPECT_EQ(ReadFile(fs::path(Bad) / "ordwell.db"), "not a database");

  // Switching back reopens the original database with its three products.
  DataStore().SwitchFolder(Old);
  GlobalDataAccess->GetSoftwares()->GetSoftwareList(List);
  EXPECT_EQ(List.size(), 3u);
}

// What another program may do to the file while the connection is open, each tried on a
// fresh database: a rename over it and a restore written into it in place are a replaced
// database, a removal of the file or its folder a gone one, an ordinary write neither.
TEST_F(RestoreTest, WhatAnotherProgramDidToTheFileIsToldByItsState) {
  struct TCase {
    const char* Name;
    std::function<void(const std::string& Backup)> Act;
    TKTDataBaseFileState Expected;
  };
  const std::vector<TCase> Cases{
      {"write",
       [](const std::string&) {
         ExecOnFile(GetDataBaseFileName(), "INSERT INTO software (SoftwareName) VALUES ('X')");
       },
       TKTDataBaseFileState::dfSame},
      {"rename over",
       [](const std::string& Backup) {
         const std::string Copy = GetDataBaseStoreDir() + "copy.db";
         fs::copy_file(Backup, Copy);
         fs::rename(Copy, GetDataBaseFileName());
       },
       TKTDataBaseFileState::dfReplaced},
      {"restore in place",
       [](const std::string& Backup) {
         TSQLiteDatabase Source(Backup, TSQLiteOpenMode::ReadOnly);
         TSQLiteDatabase Live(GetDataBaseFileName(), TSQLiteOpenMode::ReadWrite);
         CopyDataBase(Source, Live);
       },
       TKTDataBaseFileState::dfReplaced},
      {"file removed", [](const std::string&) { fs::remove(GetDataBaseFileName()); },
       TKTDataBaseFileState::dfGone},
      {"folder removed", [](const std::string&) { fs::remove_all(GetDataBaseStoreDir()); },
       TKTDataBaseFileState::dfGone},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Each case starts from a new, empty database. The data access is dropped first and made again
    // on the new connection.
    GlobalDataAccess.reset();
    CloseDataBase();
    fs::remove_all(GetDataBaseStoreDir());
    OpenNewDataBase();
    GlobalDataAccess = std::make_shared<TKCDataAccess>();
    // MakeBackUp writes to a fixed name, so the previous case's backup is removed first.
    fs::remove(FTemp.Path() / "backup.db");
    const std::string Backup = MakeBackUp();
    EXPECT_EQ(DataBaseFileState(), TKTDataBaseFileState::dfSame);
    Case.Act(Backup);
    EXPECT_EQ(DataBaseFileState(), Case.Expected);
    EXPECT_EQ(DataBaseFileState(), Case.Expected);  // told again until acted on
    if (Case.Expected == TKTDataBaseFileState::dfReplaced) {
      // Reopening on the replaced file makes the state read as same again.
      DataStore().Reopen();
      EXPECT_EQ(DataBaseFileState(), TKTDataBaseFileState::dfSame);
    } else if (Case.Expected == TKTDataBaseFileState::dfGone) {
      // Opening again makes nothing in its place.
      EXPECT_THROW(DataStore().Reopen(), std::exception);
      EXPECT_FALSE(fs::exists(GetDataBaseFileName()));
    }
  }
  // The program's own restore opens the file again itself.
  GlobalDataAccess.reset();
  CloseDataBase();
  fs::remove_all(GetDataBaseStoreDir());
  OpenNewDataBase();
  GlobalDataAccess = std::make_shared<TKCDataAccess>();
  fs::remove(FTemp.Path() / "backup.db");
  DataStore().Restore(MakeBackUp());
  EXPECT_EQ(DataBaseFileState(), TKTDataBaseFileState::dfSame);
}

}  // namespace
