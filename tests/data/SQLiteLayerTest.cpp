/*
 * Tests the SQLite wrapper TSQLiteDatabase and the result tables that GetTable returns, using a
 * file in a temporary folder. It covers named parameters, reading NULL and empty results, column
 * lookup by name, waiting on and failing over another connection's lock, the wording of failure
 * messages, opening paths that are not a database, and the captions of result codes. Parameters
 * are queued by the AddParam calls and used up by the next ExecSQL or GetTable, whether that
 * statement succeeds or fails. Each fixture test starts with a fresh database holding the
 * three-column table t.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "data/sqlite/SQLiteTable.h"
#include "support/ForeignWrite.h"

namespace {

// FTemp is declared before FDataBase, and members are destroyed in reverse order, so the database
// closes before the temporary folder goes.
class TSQLiteLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDataBase = std::make_unique<TSQLiteDatabase>(FileName());
    // Columns with no declared type keep whatever storage class a value is bound with, and the
    // typeof checks rely on this.
    FDataBase->ExecSQL("CREATE TABLE t (a, b, c)");
  }
  std::string FileName() const { return (FTemp.Path() / "layer.db").string(); }

  // The message of the database failure that Action raises.
  template <typename TAction>
  static std::string MessageOf(TAction&& Action) {
    // Only EKDbException is caught, so any other exception escapes and fails the test. If nothing
    // is raised the result is "(nothing raised)", which matches no expected message.
    try {
      Action();
    } catch (const EKDbException& Error) {
      return Error.what();
    }
    return "(nothing raised)";
  }

  TTempDir FTemp;
  std::unique_ptr<TSQLiteDatabase> FDataBase;
};

TEST_F(TSQLiteLayerTest, ParametersBindByNameSkipUnknownAndTheLaterDuplicateWins) {
  FDataBase->AddParamInt(":A", 1);
  // Quotes and a comment marker in a bound value are stored as text and never parsed as SQL.
  FDataBase->AddParamText(":B", "x';--\"");
  // A parameter the statement does not name is skipped rather than raising an error.
  FDataBase->AddParamInt(":CT", 9);  // not in the statement
  FDataBase->AddParamFloat(":C", 1.5);
  // The second :A replaces the first, so the row gets -2.
  FDataBase->AddParamInt(":A", -2);
  FDataBase->ExecSQL("INSERT INTO t VALUES(:A,:B,:C)");
  EXPECT_FALSE(FDataBase->HasPendingParams());
  auto Table = FDataBase->GetTable("SELECT a, b, c FROM t");
  ASSERT_FALSE(Table->Eof());
  EXPECT_EQ(Table->FieldAsInteger(0), -2);
  EXPECT_EQ(Table->FieldAsString(1), "x';--\"");
  EXPECT_EQ(Table->FieldAsDouble(2), 1.5);
}

TEST_F(TSQLiteLayerTest, EmptyTextIsStoredAsEmptyStringAndUtf8RoundTrips) {
  FDataBase->AddParamText(":A", "");
  FDataBase->AddParamText(":B", "Ünïcödé 数据 ✓");
  FDataBase->ExecSQL("INSERT INTO t(a, b) VALUES(:A, :B)");
  // Empty text is bound as text, not as NULL.
  EXPECT_EQ(FDataBase->GetTableString("SELECT typeof(a) FROM t"), "text");
  EXPECT_EQ(FDataBase->GetTableString("SELECT b FROM t"), "Ünïcödé 数据 ✓");
}

TEST_F(TSQLiteLayerTest, NoPendingParameterOutlivesAFailedOrAQueryStatement) {
  FDataBase->AddParamInt(":A", 5);
  // The failed insert still clears the queue, so :A = 5 cannot reach the next statement.
  EXPECT_THROW(FDataBase->ExecSQL("INSERT INTO missing VALUES(:A)"), ESQLiteException);
  EXPECT_FALSE(FDataBase->HasPendingParams());
  FDataBase->AddParamInt(":A", 6);
  // A query uses up the queue as well.
  FDataBase->GetTable("SELECT :A");
  EXPECT_FALSE(FDataBase->HasPendingParams());
  FDataBase->ExecSQL("INSERT INTO t(a) VALUES(:A)");  // :A left unbound: NULL
  EXPECT_EQ(FDataBase->GetTableString("SELECT typeof(a) FROM t"), "null");
}

TEST_F(TSQLiteLayerTest, NullAndMissingRowsReadAsEmptyValues) {
  auto Null = FDataBase->GetTable("SELECT NULL AS n");
  ASSERT_FALSE(Null->Eof());
  EXPECT_EQ(Null->FieldAsString(0), "");
  EXPECT_EQ(Null->FieldAsDouble(0), 0.0);
  EXPECT_EQ(Null->FieldAsInteger(0), 0);
  // Next past the last row keeps Eof true and does not fail, even when called again.
  Null->Next();
  EXPECT_TRUE(Null->Eof());
  Null->Next();
  EXPECT_TRUE(Null->Eof());

  auto Empty = FDataBase->GetTable("SELECT a, b FROM t");
  EXPECT_TRUE(Empty->Eof());
  // An empty result still knows its column names, and its fields read as empty or zero.
  EXPECT_EQ(Empty->ColumnIndex("B"), 1);
  EXPECT_EQ(Empty->FieldAsString(1), "");
  EXPECT_EQ(Empty->FieldAsInteger(0), 0);
  // With no rows, GetTableString gives an empty string.
  EXPECT_EQ(FDataBase->GetTableString("SELECT a FROM t"), "");
}

TEST_F(TSQLiteLayerTest, RowsComeOneByOne) {
  FDataBase->ExecSQL("INSERT INTO t(a) VALUES(1),(2),(3)");
  auto Table = FDataBase->GetTable("SELECT a FROM t ORDER BY a");
  std::string Seen;
  for (; !Table->Eof(); Table->Next()) Seen += Table->FieldAsString(0);
  EXPECT_EQ(Seen, "123");
}

TEST_F(TSQLiteLayerTest, ColumnIndexIgnoresCaseAndNamesWhatIsMissing) {
  auto Table = FDataBase->GetTable("SELECT a AS SoftwareName, b AS ID FROM t");
  EXPECT_EQ(Table->ColumnIndex("softwarename"), 0);
  EXPECT_EQ(Table->ColumnIndex("SOFTWARENAME"), 0);
  EXPECT_EQ(Table->ColumnIndex("id"), 1);
  // A missing name raises an error with the name in the message.
  EXPECT_EQ(MessageOf([&] { Table->ColumnIndex("Notes"); }), "Field not found in dataset: Notes");
  // A statement with no result columns. It also creates table u.
  auto NoColumns = FDataBase->GetTable("CREATE TABLE u (x)");
  EXPECT_EQ(MessageOf([&] { NoColumns->ColumnIndex("x"); }), "Field x Not found. Empty dataset");
}

// The C library's case folding follows the locale: in a Turkish one "I" is not the capital
// of "i". The locale is built from the system's sources into the test's folder.
TEST_F(TSQLiteLayerTest, ColumnIndexFoldsAsciiCaseOnlyUnderATurkishLocale) {
  const std::filesystem::path Locales = FTemp.Path() / "locales";
  std::filesystem::create_directories(Locales);
  // localedef writes the compiled locale into the test's folder, and LOCPATH then points the C
  // library there.
  const std::string Build =
      "localedef -i tr_TR -f UTF-8 '" + (Locales / "tr_TR.UTF-8").string() + "' 2>/dev/null";
  (void)std::system(Build.c_str());  // warnings give a non-zero status; setlocale tells
  // The guard copies the current locale name, because the next setlocale call may overwrite the
  // string the pointer refers to. It restores that locale and clears LOCPATH on every exit,
  // including a skip.
  struct TLocaleGuard {
    std::string Previous = std::setlocale(LC_ALL, nullptr);
    ~TLocaleGuard() {
      std::setlocale(LC_ALL, Previous.c_str());
      unsetenv("LOCPATH");
    }
  } Guard;
  setenv("LOCPATH", Locales.c_str(), 1);
  // Skipped where the locale could not be built.
  if (std::setlocale(LC_ALL, "tr_TR.UTF-8") == nullptr) GTEST_SKIP() << "no tr_TR locale";
  auto Table = FDataBase->GetTable("SELECT a AS ID, b AS Items, c AS \"\xC3\x89t\xC3\xA9\" FROM t");
  EXPECT_EQ(Table->ColumnIndex("id"), 0);
  EXPECT_EQ(Table->ColumnIndex("ITEMS"), 1);
  // Letters beyond ASCII are compared as they are.
  EXPECT_EQ(Table->ColumnIndex("\xC3\x89t\xC3\xA9"), 2);
  // A spelling that differs only in its non-ASCII bytes is not found.
  EXPECT_THROW(Table->ColumnIndex("\xC3\xA9t\xC3\xA9"), EKDbException);
}

// Another program's write lock: a write waits for it (the busy timeout) and goes through once
// the lock is gone; a lock held past the timeout ends in a message that says why.
TEST_F(TSQLiteLayerTest, AWriteWaitsForAShortLockOfAnotherProgram) {
  for (const char* Begin : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
    // Another connection holds a reserved or exclusive lock and lets go after 200 ms. The insert
    // waits for it and then succeeds.
    TForeignLock Lock(FileName(), Begin);
    Lock.ReleaseAfter(std::chrono::milliseconds(200));
    EXPECT_NO_THROW(FDataBase->ExecSQL("INSERT INTO t VALUES(1, 2, 3)")) << Begin;
  }
  // Two rows, one written under each lock.
  EXPECT_EQ(FDataBase->GetTableString("SELECT count(*) FROM t"), "2");
}

TEST_F(TSQLiteLayerTest, ALockHeldPastTheTimeoutSaysAnotherProgramIsUsingTheDatabase) {
  // The timeout is set to 300 ms so that the waits below end quickly.
  FDataBase->SetBusyTimeout(300);
  for (const char* Begin : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
    TForeignLock Lock(FileName(), Begin);
    const auto Start = std::chrono::steady_clock::now();
    try {
      FDataBase->ExecSQL("INSERT INTO t VALUES(1, 2, 3)");
      ADD_FAILURE() << Begin << ": the write went through";
    } catch (const ESQLiteException& Error) {
      EXPECT_EQ(std::string(Error.what()),
                "Another program is using the database \"" + FileName() +
                    "\". Close that program or wait until it has finished, then try again.");
      EXPECT_EQ(Error.ErrorCode(), SQLITE_BUSY);
    }
    // The write waited about as long as the timeout before failing. The 250 ms check leaves a
    // little room under the 300 ms set.
    EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(250)) << Begin;
  }
  // An exclusive lock keeps readers out too.
  TForeignLock Lock(FileName(), "BEGIN EXCLUSIVE");
  // Reads are refused while the exclusive lock is held.
  EXPECT_THROW(FDataBase->GetTable("SELECT * FROM t"), ESQLiteException);
  Lock.Release();
  // Zero rows, because every write in this test failed.
  EXPECT_EQ(FDataBase->GetTableString("SELECT count(*) FROM t"), "0");
}

TEST_F(TSQLiteLayerTest, FailureMessagesCarrySQLitesAccount) {
  // A message joins a stage text, the code with its caption, and the quoted statement with
  // SQLite's own message, separated by CR LF.
  EXPECT_EQ(MessageOf([&] { FDataBase->GetTable("SELECT * FROM Nope"); }),
            "Error executing SQL.\r\nError [1]: SQL error or missing database.\r\n"
            "\"SELECT * FROM Nope\": no such table: Nope");
  // SQL holding only a comment prepares to no statement, and this is refused before any step.
  EXPECT_EQ(MessageOf([&] { FDataBase->ExecSQL("  -- nothing but a comment"); }),
            "Could not prepare SQL statement");
  FDataBase->ExecSQL("CREATE TABLE k (id INTEGER PRIMARY KEY)");
  FDataBase->ExecSQL("INSERT INTO k VALUES(1)");
  EXPECT_EQ(MessageOf([&] { FDataBase->ExecSQL("INSERT INTO k VALUES(1)"); }),
            "Error executing SQL statement.\r\nError [19]: Abort due to contraint violation."
            "\r\n\"INSERT INTO k VALUES(1)\": UNIQUE constraint failed: k.id");
  // Negating the smallest 64-bit integer overflows while rows are being read, so the message names
  // that stage instead of execution.
  EXPECT_EQ(MessageOf([&] { FDataBase->GetTable("SELECT abs(-9223372036854775808)"); }),
            "Could not retrieve data.\r\nError [1]: SQL error or missing database.\r\n"
            "\"SELECT abs(-9223372036854775808)\": integer overflow");
  // A statement that yields a row has not run to its end.
  EXPECT_EQ(MessageOf([&] { FDataBase->ExecSQL("SELECT 1"); }),
            "Error executing SQL statement.\r\nError [100]: sqlite3_step() has another row "
            "ready.\r\n\"SELECT 1\": another row available");
  try {
    FDataBase->ExecSQL("SELECT * FROM Nope");
  } catch (const ESQLiteException& Error) {
    // ErrorCode is the SQLite result code, which is 1 for a missing table.
    EXPECT_EQ(Error.ErrorCode(), 1);
  }
}

TEST_F(TSQLiteLayerTest, OpeningWhatIsNoDatabaseFile) {
  const std::string InMissingFolder = (FTemp.Path() / "missing" / "x.db").string();
  // Both a file in a missing folder and a folder itself fail when they are opened.
  EXPECT_EQ(MessageOf([&] { TSQLiteDatabase DataBase(InMissingFolder); }),
            "Failed to open database \"" + InMissingFolder + "\" : unable to open database file");
  const std::string Folder = FTemp.Path().string();
  EXPECT_EQ(MessageOf([&] { TSQLiteDatabase DataBase(Folder); }),
            "Failed to open database \"" + Folder + "\" : unable to open database file");

  // A file that is not a database opens; the first query fails.
  const auto Text = FTemp.Path() / "notes.txt";
  WriteFile(Text, std::string(4096, 'x'));
  // Opening the text file succeeds. The failure comes with the first query, as code 26.
  TSQLiteDatabase NotSQLite(Text.string());
  EXPECT_EQ(MessageOf([&] { NotSQLite.GetTable("SELECT * FROM t"); }),
            "Error executing SQL.\r\nError [26]: File opened that is not a database file.\r\n"
            "\"SELECT * FROM t\": file is not a database");
  // The failed query leaves the file's bytes as they were.
  EXPECT_EQ(ReadFile(Text), std::string(4096, 'x'));
}

TEST(SQLiteErrorCaptionTest, CaptionsOfResultCodes) {
  // Known codes map to fixed captions.
  EXPECT_EQ(SQLiteErrorCaption(0), "Successful result");
  EXPECT_EQ(SQLiteErrorCaption(8), "Attempt to write a readonly database");
  EXPECT_EQ(SQLiteErrorCaption(19), "Abort due to contraint violation");
  EXPECT_EQ(SQLiteErrorCaption(26), "File opened that is not a database file");
  EXPECT_EQ(SQLiteErrorCaption(100), "sqlite3_step() has another row ready");
  EXPECT_EQ(SQLiteErrorCaption(101), "sqlite3_step() has finished executing");
  // Codes without a caption, negative ones included, give a message that quotes the number.
  EXPECT_EQ(SQLiteErrorCaption(27), "Unknown SQLite Error Code \"27\"");
  EXPECT_EQ(SQLiteErrorCaption(-3), "Unknown SQLite Error Code \"-3\"");
}

}  // namespace
