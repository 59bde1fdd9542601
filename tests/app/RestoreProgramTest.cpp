// `ordwell --restore` run as a script would run it: a backup put back, whatever is no
// Ordwell database refused with the database left byte for byte as it was, and the dated
// backups made before a restore and an import.
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "data/AutoBackUp.h"

namespace {

class RestoreProgramTest : public CommandLineProgramTest {
 protected:
  std::vector<std::string> BackUps() const {
    return fs::exists(StoreDir / "backups") ? FilesIn(StoreDir / "backups")
                                            : std::vector<std::string>{};
  }
};

TEST_F(RestoreProgramTest, ABackupIsPutBackAndTheDataBaseBeforeIsKept) {
  const fs::path Backup = Out / "monday.obk";
  ASSERT_EQ(Run({"--backup", Backup.string()}).ExitCode, 0);
  TSQLiteDatabase(DataBaseFile.string()).ExecSQL("DELETE FROM Items");
  const std::string Before = ReadFile(DataBaseFile);

  const TRunResult Restored = Run({"--restore", Backup.string()});
  EXPECT_EQ(Restored.ExitCode, 0) << Restored.Err;
  EXPECT_TRUE(ReadFile(DataBaseFile) == ReadFile(Backup));
  EXPECT_EQ(CountRows(DataBaseFile, "Items"), 1);
  const std::vector<std::string> Saved = BackUps();
  ASSERT_EQ(Saved.size(), 1u);
  EXPECT_TRUE(ReadFile(StoreDir / "backups" / Saved[0]) == Before);
  EXPECT_NE(Restored.Out.find(Saved[0]), std::string::npos) << Restored.Out;
}

TEST_F(RestoreProgramTest, AnythingElseIsRefusedAndNothingChanges) {
  const fs::path Backup = Out / "good.obk";
  ASSERT_EQ(Run({"--backup", Backup.string()}).ExitCode, 0);
  const std::string Good = ReadFile(Backup);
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
    EXPECT_TRUE(ReadFile(DataBaseFile) == Before) << Case.Args.back();
    EXPECT_TRUE(BackUps().empty()) << Case.Args.back();
  }
}

TEST_F(RestoreProgramTest, AnImportIsPrecededByABackupUnlessTurnedOff) {
  const fs::path Json = Out / "alpha.json";
  ASSERT_EQ(Run({"--json", "1", Json.string()}).ExitCode, 0);
  const std::string Before = ReadFile(DataBaseFile);
  ASSERT_EQ(Run({"--import", Json.string()}).ExitCode, 0);
  ASSERT_EQ(BackUps().size(), 1u);
  EXPECT_TRUE(ReadFile(StoreDir / "backups" / BackUps()[0]) == Before);

  WriteSetting(ConfigHome, AutoBackUpKey, "False");
  ASSERT_EQ(Run({"--import", Json.string()}).ExitCode, 0);
  EXPECT_EQ(BackUps().size(), 1u);
}

}  // namespace
