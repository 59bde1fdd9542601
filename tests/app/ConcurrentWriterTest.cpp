// The backups and the restore of `ordwell` while another program commits small transactions
// on the database in a loop: each backup that reports success is a whole database, and a
// restore writes into the file the other program goes on writing.
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "support/WriterProcess.h"

namespace {

class ConcurrentWriterTest : public CommandLineProgramTest {
 protected:
  void SetUp() override {
    CommandLineProgramTest::SetUp();
    // Some megabytes, so that copying the file takes a while.
    TSQLiteDatabase DB(DataBaseFile.string());
    DB.ExecSQL(
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 20000) "
        "INSERT INTO Items (SoftwareID, VersionID, SortDescription, Notes, ItemType, Status, "
        "CreatedTime) SELECT 1, 1, 'item ' || I, printf('%.*c', I % 300, 'n'), 0, 0, 46000.5 "
        "FROM N");
  }

  // A whole database with the program's tables, in rollback-journal mode.
  static void ExpectWhole(const fs::path& File) {
    EXPECT_EQ(QueryInt(File,
                       "SELECT count(*) FROM pragma_integrity_check WHERE "
                       "integrity_check = 'ok'"),
              1)
        << File;
    EXPECT_EQ(TableNames(File), (std::vector<std::string>{"Items", "OWSystem", "software",
                                                          "sqlite_sequence", "versions"}))
        << File;
    EXPECT_EQ(ReadFile(File).substr(18, 2), std::string("\1\1", 2)) << File;
  }

  std::vector<fs::path> DatedBackUps() const {
    std::vector<fs::path> Files;
    if (!fs::exists(StoreDir / "backups")) return Files;
    for (const std::string& Name : FilesIn(StoreDir / "backups"))
      Files.push_back(StoreDir / "backups" / Name);
    return Files;
  }
};

TEST_F(ConcurrentWriterTest, EveryBackupThatSucceedsIsAWholeDataBase) {
  const fs::path Json = Out / "alpha.json";
  ASSERT_EQ(Run({"--json", "1", Json.string()}).ExitCode, 0);
  TWriterProcess Writer(DataBaseFile);
  int Made = 0;
  for (int Run = 0; Run < 12; ++Run) {
    const fs::path Backup = Out / ("run" + std::to_string(Run) + ".obk");
    const TRunResult Result = this->Run({"--backup", Backup.string()});
    if (Result.ExitCode != 0) {
      EXPECT_FALSE(fs::exists(Backup)) << Result.Err;
      continue;
    }
    ++Made;
    ExpectWhole(Backup);
  }
  // The backups an import makes first.
  for (int Run = 0; Run < 4; ++Run) this->Run({"--import", Json.string()});
  EXPECT_NO_THROW(Writer.Stop());
  EXPECT_GT(Made, 8);
  EXPECT_EQ(DatedBackUps().size(), 4u);
  for (const fs::path& Backup : DatedBackUps()) ExpectWhole(Backup);
}

TEST_F(ConcurrentWriterTest, ARestoreWritesIntoTheFileTheOtherProgramGoesOnWriting) {
  TSQLiteDatabase(DataBaseFile.string())
      .ExecSQL("INSERT INTO software (SoftwareName) VALUES ('In the backup')");
  const fs::path Backup = Out / "monday.obk";
  ASSERT_EQ(Run({"--backup", Backup.string()}).ExitCode, 0);
  TSQLiteDatabase(DataBaseFile.string()).ExecSQL("DELETE FROM software WHERE ID = 2");

  TWriterProcess Writer(DataBaseFile);
  int Restored = 0;
  for (int Run = 0; Run < 4; ++Run) {
    const TRunResult Result = this->Run({"--restore", Backup.string()});
    if (Result.ExitCode == 0)
      ++Restored;
    else
      EXPECT_NE(Result.Err.find("Another program is using the database"), std::string::npos)
          << Result.Err;
  }
  long Last = 0;
  ASSERT_NO_THROW(Last = Writer.Stop());
  ExpectWhole(DataBaseFile);
  EXPECT_GT(Restored, 0);
  // The restored rows, and the other program's writes after them, are in the one file.
  EXPECT_EQ(QueryInt(DataBaseFile,
                     "SELECT count(*) FROM software WHERE SoftwareName = 'In the "
                     "backup'"),
            1);
  EXPECT_EQ(QueryInt(DataBaseFile, "SELECT count(*) FROM Items WHERE SortDescription = 'writer " +
                                       std::to_string(Last) + "'"),
            1);
  for (const fs::path& Saved : DatedBackUps()) ExpectWhole(Saved);
  EXPECT_EQ(FilesIn(StoreDir), std::vector<std::string>{"ordwell.db"});
}

}  // namespace
