// Backup and export without a window, on a real database file.
#include <sys/stat.h>

#include <filesystem>

#include "data/formats/ReportExport.h"
#include "data/safety/BackUp.h"
#include "data/sqlite/DataBase.h"
#include "data/sqlite/SQLiteTable.h"
#include "support/UiTestSupport.h"

namespace fs = std::filesystem;

namespace {

using BackUpExportTest = UiTest;

TEST_F(BackUpExportTest, BackupIsAByteCopyThatOpensAsADatabase) {
  AddSoftware("Ordwell");
  const std::string Target = FFolder + "copy.obk";
  BackUpDataBase(Target, false);
  EXPECT_EQ(ReadFile(GetDataBaseFileName()), ReadFile(Target));
  TSQLiteDatabase Copy(Target, TSQLiteOpenMode::ReadOnly);
  auto Table = Copy.GetTable("SELECT SoftwareName FROM software");
  ASSERT_FALSE(Table->Eof());
  EXPECT_EQ("Ordwell", Table->FieldAsString(0));
  // No temporary file stays behind.
  int Files = 0;
  for (const auto& Entry : fs::directory_iterator(FFolder)) Files += Entry.is_regular_file();
  EXPECT_EQ(2, Files);
}

TEST_F(BackUpExportTest, AnExistingTargetIsReplacedOnlyWhenAllowed) {
  const std::string Target = FFolder + "old.obk";
  WriteFile(Target, "old backup");
  EXPECT_THROW(BackUpDataBase(Target, false), EKTargetExists);
  EXPECT_EQ("old backup", ReadFile(Target));
  BackUpDataBase(Target, true);
  EXPECT_EQ(ReadFile(GetDataBaseFileName()), ReadFile(Target));
}

TEST_F(BackUpExportTest, FailuresSayWhyAndLeaveTheTargetAlone) {
  struct TCase {
    std::string Target;
    std::string Reason;
  };
  fs::create_directories(FFolder + "folder.obk");
  for (const TCase& Case : {TCase{FFolder + "missing/x.obk", "does not exist"},
                            TCase{FFolder + "folder.obk", "is a folder"},
                            TCase{GetDataBaseFileName(), "is the database file"}}) {
    try {
      BackUpDataBase(Case.Target, false);
      ADD_FAILURE() << Case.Target;
    } catch (const EKFileTransfer& Error) {
      EXPECT_NE(std::string::npos, std::string(Error.what()).find(Case.Reason)) << Error.what();
    }
  }
  // Replacing the database with itself would lose it.
  EXPECT_THROW(BackUpDataBase(GetDataBaseFileName(), true), EKFileTransfer);
}

TEST_F(BackUpExportTest, BackupIntoAReadOnlyFolderFailsWithTheSystemReason) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const std::string Folder = FFolder + "locked";
  fs::create_directories(Folder);
  chmod(Folder.c_str(), 0555);
  EXPECT_THROW(BackUpDataBase(Folder + "/x.obk", false), EKFileTransfer);
  chmod(Folder.c_str(), 0755);
}

TEST_F(BackUpExportTest, ExportWritesTheReportOfTheSoftware) {
  const std::int32_t ID = AddSoftware("Report <Product>");
  AddVersion(ID, "2.0", "Summer");
  const std::string Target = FFolder + "export.html";
  ExportSoftwareReport(ID, Target, false);
  const std::string Report = ReadFile(Target);
  EXPECT_NE(std::string::npos, Report.find("Report &lt;Product&gt;"));
  EXPECT_NE(std::string::npos, Report.find("Summer"));
  EXPECT_EQ(1, std::distance(fs::directory_iterator(FFolder), fs::directory_iterator()) - 1);
}

TEST_F(BackUpExportTest, ExportReplacesAnExistingReportOnlyWhenAllowed) {
  const std::int32_t ID = AddSoftware("Second");
  const std::string Target = FFolder + "export.html";
  WriteFile(Target, "previous report");
  EXPECT_THROW(ExportSoftwareReport(ID, Target, false), EKTargetExists);
  EXPECT_EQ("previous report", ReadFile(Target));
  ExportSoftwareReport(ID, Target, true);
  EXPECT_NE(std::string::npos, ReadFile(Target).find("Second"));
}

TEST_F(BackUpExportTest, AFailedExportLeavesTheOldReportAndNoTemporaryFiles) {
  const std::int32_t ID = AddSoftware("Third");
  const std::string Target = FFolder + "export.html";
  WriteFile(Target, "previous report");
  EXPECT_THROW(ExportSoftwareReport(-1, Target, true), EKFileTransfer);
  // The database loses its tables: the report cannot be read.
  GlobalDataBase->ExecSQL("DROP TABLE versions");
  EXPECT_ANY_THROW(ExportSoftwareReport(ID, Target, true));
  EXPECT_EQ("previous report", ReadFile(Target));
  for (const auto& Entry : fs::directory_iterator(FFolder))
    EXPECT_EQ(std::string::npos, Entry.path().filename().string().find("ordwell-export"))
        << Entry.path();
}

}  // namespace
