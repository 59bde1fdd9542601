// Writes that fail (read-only file, missing table) must not look saved: the version and item
// writes return non-zero and keep SQLite's message; the software writes raise it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "support/ForeignWrite.h"

namespace {

// Seeds one product, version 1 and item 1 so every write in Writes has an existing row to act on.
class TWriteFailureTest : public TRepositoryTest {
 protected:
  void SetUp() override {
    TRepositoryTest::SetUp();
    Softwares().InsertSoftware(MakeSoftware("Product"));
    Versions().InsertVersion(1, MakeVersion("1.0"));
    Items().InsertItem(1, 1, MakeItem("item", itBug));
  }

  // Every version and item write, each with the repository that reports its error.
  std::vector<std::pair<std::function<std::int32_t()>, std::function<std::string()>>> Writes() {
    // The messages are read through lambdas so each is fetched after its write has run, not when
    // the list is built.
    auto VersionError = [this] { return Versions().LastErrorMessage(); };
    auto ItemError = [this] { return Items().LastErrorMessage(); };
    return {
        {[this] { return Versions().InsertVersion(1, MakeVersion("2.0")); }, VersionError},
        {[this] { return Versions().UpdateVersion(1, MakeVersion("1.1")); }, VersionError},
        {[this] { return Versions().DeleteVersion(1); }, VersionError},
        {[this] { return Items().InsertItem(1, 1, MakeItem("new", itNeed)); }, ItemError},
        {[this] { return Items().UpdateItem(1, MakeItem("changed", itNeed)); }, ItemError},
        {[this] { return Items().DeleteItem(1); }, ItemError},
        {[this] { return Items().SetItemStatus(1, stFinished); }, ItemError},
        {[this] { return Items().SetItemType(1, itFixed); }, ItemError},
    };
  }

  // The return code must match exactly, but the message only has to contain SQLiteMessage; on
  // failure the full message is streamed into the test output.
  void ExpectEveryWriteFails(int Code, const std::string& SQLiteMessage) {
    for (auto& [Write, LastError] : Writes()) {
      EXPECT_EQ(Write(), Code);
      EXPECT_NE(LastError().find(SQLiteMessage), std::string::npos) << LastError();
    }
  }
};

TEST_F(TWriteFailureTest, ReadOnlyDatabaseRefusesEveryWriteAndKeepsItsBytes) {
  // Snapshot of the file's bytes, compared at the end to prove nothing reached the disk.
  const std::string Before = ReadFile(GetDataBaseFileName());
  // Swaps the global connection for a read-only handle on the same file, so every write below goes
  // through it.
  GlobalDataBase =
      std::make_unique<TSQLiteDatabase>(GetDataBaseFileName(), TSQLiteOpenMode::ReadOnly);
  // Said in words with the file's path: the statement and SQLite's text would tell nobody why.
  ExpectEveryWriteFails(SQLITE_READONLY, "The database \"" + GetDataBaseFileName() +
                                             "\" cannot be written: Ordwell has it open for "
                                             "reading only");
  // The message must explain the cause without quoting the statement.
  EXPECT_EQ(Items().LastErrorMessage().find("UPDATE"), std::string::npos);
  // The unary plus turns each captureless lambda into a plain function pointer, so the initializer
  // list has one element type. Software writes report by throwing, not by returning a code.
  for (auto Write : {+[](IKISoftwares& S) { S.InsertSoftware(TKTSoftware()); },
                     +[](IKISoftwares& S) { S.UpdateSoftware(1, TKTSoftware()); },
                     +[](IKISoftwares& S) { S.DeleteSoftware(1); }}) {
    try {
      Write(Softwares());
      ADD_FAILURE() << "no error raised";
    } catch (const ESQLiteException& Error) {
      EXPECT_EQ(Error.ErrorCode(), SQLITE_READONLY);
    }
  }
  // Reads still work, and the file is as it was.
  EXPECT_EQ(Versions().GetVersionName(1, 1), "Name 1.0");
  // Closed before rereading the file, so the comparison sees the file with no handle open.
  CloseDataBase();
  EXPECT_EQ(ReadFile(GetDataBaseFileName()), Before);
}

// Another program holds a write lock past the busy timeout: every write fails, and the
// message the error box shows says why instead of showing the statement.
TEST_F(TWriteFailureTest, LockedByAnotherProgramEveryWriteSaysSo) {
  // A short busy timeout makes each write give up soon while the foreign lock is held, instead of
  // waiting.
  FileDataBase().SetBusyTimeout(50);
  TForeignLock Lock(GetDataBaseFileName(), "BEGIN IMMEDIATE");
  ExpectEveryWriteFails(SQLITE_BUSY, "Another program is using the database");
  EXPECT_EQ(Items().LastErrorMessage().find("UPDATE"), std::string::npos);
  try {
    Softwares().InsertSoftware(MakeSoftware("Second"));
    ADD_FAILURE() << "no error raised";
  } catch (const ESQLiteException& Error) {
    EXPECT_EQ(Error.ErrorCode(), SQLITE_BUSY);
    EXPECT_NE(std::string(Error.what()).find("Another program is using the database"),
              std::string::npos);
  }
  // Once the other connection lets go, the same kind of write succeeds again with 0.
  Lock.Release();
  EXPECT_EQ(Items().SetItemStatus(1, stFinished), 0);
}

TEST_F(TWriteFailureTest, FileWithoutWritePermission) {
  CloseDataBase();
  chmod(GetDataBaseFileName().c_str(), 0444);
  // If the file is still writable after chmod 0444, the user ignores permissions, and the test
  // cannot fail the writes.
  if (access(GetDataBaseFileName().c_str(), W_OK) == 0) {
    GTEST_SKIP() << "this user may write to any file (root)";
  }
  const std::string Before = ReadFile(GetDataBaseFileName());
  OpenDataBase();
  ExpectEveryWriteFails(SQLITE_READONLY, "cannot be written: the file is read-only");
  CloseDataBase();
  EXPECT_EQ(ReadFile(GetDataBaseFileName()), Before);
}

TEST_F(TWriteFailureTest, FolderWithoutWritePermission) {
  const std::string Folder = std::filesystem::path(GetDataBaseFileName()).parent_path().string();
  chmod(Folder.c_str(), 0555);
  if (access(Folder.c_str(), W_OK) == 0) {
    // Permissions are restored before skipping so later tests can still use the folder.
    chmod(Folder.c_str(), 0755);
    GTEST_SKIP() << "this user may write to any folder (root)";
  }
  ExpectEveryWriteFails(SQLITE_READONLY,
                        "cannot be written: its folder \"" + Folder + "\" is read-only");
  // EXPECT failures do not stop the test, so this restore is reached after every check.
  chmod(Folder.c_str(), 0755);
}

TEST_F(TWriteFailureTest, MissingTablesFailWithSQLitesMessageAndSuccessClearsIt) {
  GlobalDataBase->ExecSQL("DROP TABLE versions");
  GlobalDataBase->ExecSQL("DROP TABLE Items");
  ExpectEveryWriteFails(SQLITE_ERROR, "no such table:");
  // A missing table gives SQLITE_ERROR, and the message keeps SQLite's wording together with the
  // full statement, as the exact string below requires.
  EXPECT_EQ(Versions().InsertVersion(1, MakeVersion("2.0")), SQLITE_ERROR);
  EXPECT_EQ(Versions().LastErrorMessage(),
            "Error executing SQL.\r\nError [1]: SQL error or missing database.\r\n"
            "\"INSERT INTO "
            "Versions(SoftwareID,VersionNumber,VersionString,VersionName,Status,StartTime,"
            "EndTime) VALUES(:SI,:VN,:VS,:VNN,:S,:ST,:ET);\": no such table: Versions");
  // A failed statement must not leave bound parameters behind for the next one.
  EXPECT_FALSE(GlobalDataBase->HasPendingParams());

  // The fresh file is empty, so the product must be inserted again before a version can reference
  // it.
  CreateDataBase(GetDataBaseFileName() + ".fresh");  // a file with every table, to switch to
  GlobalDataBase = std::make_unique<TSQLiteDatabase>(GetDataBaseFileName() + ".fresh");
  Softwares().InsertSoftware(MakeSoftware("Product"));
  EXPECT_EQ(Versions().InsertVersion(1, MakeVersion("2.0")), 0);
  // A successful write clears the error message left by the earlier failure.
  EXPECT_EQ(Versions().LastErrorMessage(), "");
}

// Unlike writes, reads report a missing table by throwing ESQLiteException.
TEST_F(TWriteFailureTest, ReadsPassTheirErrorsOn) {
  GlobalDataBase->ExecSQL("DROP TABLE Items");
  TKTItems List;
  EXPECT_THROW(Items().GetItemList(1, 1, itAll, List), ESQLiteException);
  TKTItem Item;
  EXPECT_THROW(Items().GetItem(1, Item), ESQLiteException);
  TKCReportStream Stream;
  EXPECT_THROW(Versions().ExportVersions(1, &Stream), ESQLiteException);
}

TEST_F(TWriteFailureTest, NoOpenDatabaseIsAFailureToo) {
  CloseDataBase();
  // With no database open, writes return -1 with their own message instead of an SQLite code.
  EXPECT_EQ(Items().DeleteItem(1), -1);
  EXPECT_EQ(Items().LastErrorMessage(), "The database is not open");
  TKTSoftwares List;
  // The software read throws std::logic_error here, not ESQLiteException.
  EXPECT_THROW(Softwares().GetSoftwareList(List), std::logic_error);
}

}  // namespace
