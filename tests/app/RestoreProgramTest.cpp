// `ordwell --restore` run as a script would run it: a backup put back, whatever is no
// Ordwell database refused with the database left byte for byte as it was, and the dated
// backups made before a restore and an import.
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "data/safety/AutoBackUp.h"

namespace {

// Fixture for these tests: each runs the program against the fixture's store and reads what it
// leaves in StoreDir and its backups folder.
class RestoreProgramTest : public CommandLineProgramTest {
 protected:
  // Names of the dated backups; an empty list when the backups folder was never made, so a test
  // can check that no backup was written.
  std::vector<std::string> BackUps() const {
    return fs::exists(StoreDir / "backups") ? FilesIn(StoreDir / "backups")
                                            : std::vector<std::string>{};
  }
};

TEST_F(RestoreProgramTest, ABackupIsPutBackAndTheDataBaseBeforeIsKept) {
  const fs::path Backup = Out / "monday.obk";
  ASSERT_EQ(Run({"--backup", Backup.string()}).ExitCode, 0);
  // Emptying Items makes the live database differ from the backup, so the restore has something to
  // put back and the saved copy something to prove.
  TSQLiteDatabase(DataBaseFile.string()).ExecSQL("DELETE FROM Items");
  const std::string Before = ReadFile(DataBaseFile);

  const TRunResult Restored = Run({"--restore", Backup.string()});
  EXPECT_EQ(Restored.ExitCode, 0) << Restored.Err;
  // sqlite_master is compared too, so the schema must match as well as the rows.
  for (const char* Table : {"software", "versions", "Items", "sqlite_master"})
    EXPECT_EQ(DumpRows(DataBaseFile, Table), DumpRows(Backup, Table)) << Table;
  // The restored database equals the backup, so this one row is the one the backup held and the
  // DELETE removed.
  EXPECT_EQ(CountRows(DataBaseFile, "Items"), 1);
  const std::vector<std::string> Saved = BackUps();
  ASSERT_EQ(Saved.size(), 1u);
  // The only dated backup holds the bytes of the database as it was just before the restore, and
  // the output names it.
  EXPECT_TRUE(ReadFile(StoreDir / "backups" / Saved[0]) == Before);
  EXPECT_NE(Restored.Out.find(Saved[0]), std::string::npos) << Restored.Out;
}

TEST_F(RestoreProgramTest, AnythingElseIsRefusedAndNothingChanges) {
  const fs::path Backup = Out / "good.obk";
  ASSERT_EQ(Run({"--backup", Backup.string()}).ExitCode, 0);
  const std::string Good = ReadFile(Backup);
  // Half the file plus 100 bytes keeps a SQLite header but cuts off pages, so the refusal comes
  // from SQLite itself.
  WriteFile(Out / "truncated.obk", Good.substr(0, Good.size() / 2 + 100));
  WriteFile(Out / "notes.txt", "Alpha Editor\n1.0 Spring\n");
  TSQLiteDatabase(Out / "other.sqlite").ExecSQL("CREATE TABLE photos (path TEXT, taken REAL)");
  const std::string Before = ReadFile(DataBaseFile);
  const struct {
    std::vector<std::string> Args;
    int ExitCode;
    std::string Message;
  } Cases[] = {
      {{"--restore", (Out / "truncated.obk").string()}, 1, "SQLite"},
      {{"--restore", (Out / "notes.txt").string()}, 1, "not an intact SQLite database"},
      {{"--restore", (Out / "other.sqlite").string()}, 1, "not an Ordwell database"},
      {{"--restore", DataBaseFile.string()}, 1, "is the database in use"},
      {{"--restore", (StoreDir / ".." / "store" / "ordwell.db").string()}, 1, "in use"},
      {{"--restore"}, 2, "--restore needs a FILE"},
      {{"--restore", Backup.string(), "--force"}, 2, "--force goes with"},
  };
  for (const auto& Case : Cases) {
    const TRunResult Result = Run(Case.Args);
    EXPECT_EQ(Result.ExitCode, Case.ExitCode) << Case.Args.back() << ": " << Result.Err;
    EXPECT_NE(Result.Err.find(Case.Message), std::string::npos) << Result.Err;
    // Every refusal leaves the database byte for byte as it was and writes no dated backup.
    EXPECT_TRUE(ReadFile(DataBaseFile) == Before) << Case.Args.back();
    EXPECT_TRUE(BackUps().empty()) << Case.Args.back();
  }
}

// Backups other tools made: one in WAL mode whose rows are in its -wal file, one with a trigger
// that would delete products on the next import, one with an ID the program cannot hold.
TEST_F(RestoreProgramTest, ABackupOfAnotherToolIsReadWholeAndLetsNothingForeignIn) {
  const fs::path Tool = Out / "tool";
  fs::create_directories(Tool);
  {
    TSQLiteDatabase Writing((Out / "writing.db").string());
    CreateSchema(Writing);
    // In WAL mode the inserted row stays in the -wal file while this connection is open, so both
    // files are copied inside this scope, before the connection closes.
    Writing.GetTableString("PRAGMA journal_mode=WAL");
    Writing.ExecSQL("INSERT INTO software (SoftwareName) VALUES ('Only in the WAL')");
    fs::copy_file(Out / "writing.db", Tool / "wal.obk");
    fs::copy_file(Out / "writing.db-wal", Tool / "wal.obk-wal");
  }
  TRunResult Result = Run({"--restore", (Tool / "wal.obk").string()});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(QueryInt(DataBaseFile,
                     "SELECT count(*) FROM software WHERE SoftwareName = 'Only in "
                     "the WAL'"),
            1);
  // Bytes 18 and 19 of a SQLite header are its write and read versions; 1 and 1 mean the restored
  // database is not in WAL mode.
  EXPECT_EQ(ReadFile(DataBaseFile).substr(18, 2), std::string("\1\1", 2));
  // No -wal or -shm file is left beside the restored database.
  EXPECT_EQ(FilesIn(StoreDir), std::vector<std::string>{"ordwell.db"});
  // The restore reads the tool's files and leaves both of them in place.
  EXPECT_EQ(FilesIn(Tool), (std::vector<std::string>{"wal.obk", "wal.obk-wal"}));

  const fs::path Json = Out / "alpha.json";
  ASSERT_EQ(Run({"--json", "1", Json.string()}).ExitCode, 0);
  const fs::path Trigger = Out / "trigger.obk";
  ASSERT_EQ(Run({"--backup", Trigger.string()}).ExitCode, 0);
  // The trigger would delete every other product on the next insert, so it must not reach the live
  // database.
  TSQLiteDatabase(Trigger.string())
      .ExecSQL(
          "CREATE TRIGGER Wipe AFTER INSERT ON software BEGIN DELETE FROM software WHERE "
          "ID <> new.ID; END");
  Result = Run({"--restore", Trigger.string()});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_NE(Result.Out.find("; the database before is saved as \""), std::string::npos);
  EXPECT_NE(Result.Out.find("\". Left out, as no part of an Ordwell database: trigger \"Wipe\""),
            std::string::npos)
      << Result.Out;
  EXPECT_EQ(QueryInt(DataBaseFile, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"), 0);
  ASSERT_EQ(Run({"--import", Json.string()}).ExitCode, 0);
  // Two products after the import show the trigger was left out and deleted nothing.
  EXPECT_EQ(CountRows(DataBaseFile, "software"), 2);

  const fs::path Wide = Out / "wide.obk";
  ASSERT_EQ(Run({"--backup", Wide.string()}).ExitCode, 0);
  // 8589934592 is 2^33, beyond a 32-bit integer, so the whole restore is refused and the live
  // database stays as it was.
  TSQLiteDatabase(Wide.string()).ExecSQL("UPDATE software SET ID = 8589934592 WHERE ID = 1");
  const std::string Before = ReadFile(DataBaseFile);
  Result = Run({"--restore", Wide.string()});
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_NE(Result.Err.find("its table \"software\" has the ID 8589934592"), std::string::npos)
      << Result.Err;
  EXPECT_TRUE(ReadFile(DataBaseFile) == Before);
}

TEST_F(RestoreProgramTest, AnImportIsPrecededByABackupUnlessTurnedOff) {
  const fs::path Json = Out / "alpha.json";
  ASSERT_EQ(Run({"--json", "1", Json.string()}).ExitCode, 0);
  const std::string Before = ReadFile(DataBaseFile);
  // The first import writes one dated backup holding the database as it was before the import.
  ASSERT_EQ(Run({"--import", Json.string()}).ExitCode, 0);
  ASSERT_EQ(BackUps().size(), 1u);
  EXPECT_TRUE(ReadFile(StoreDir / "backups" / BackUps()[0]) == Before);

  // With the setting off, the second import adds no backup and the count stays at one.
  WriteSetting(ConfigHome, AutoBackUpKey, "False");
  ASSERT_EQ(Run({"--import", Json.string()}).ExitCode, 0);
  EXPECT_EQ(BackUps().size(), 1u);
}

}  // namespace
