// The data rooms' database interface (data/db) on a real SQLite file: everything here goes
// through IKDbConnection and IKDbStatement only.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/db/Connection.h"
#include "data/db/Table.h"
#include "data/db/Transaction.h"
#include "data/sqlite/SQLiteTable.h"
#include "support/TempDir.h"

namespace {

// Each test gets a new file in its own temporary folder, with table t. Column v declares no type,
// so every value keeps the storage class it was bound with. FTemp is declared before FSQLite, so
// the connection is destroyed before the folder.
class TDbConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FSQLite = std::make_unique<TSQLiteDatabase>(FileName());
    Db().PrepareStatement("CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, v)")->Execute();
  }
  std::string FileName() const { return (FTemp.Path() / "db.db").string(); }
  // Tests reach the database only through this interface, never through the concrete class.
  IKDbConnection& Db() { return *FSQLite; }

  std::int64_t Count() {
    const auto Statement = Db().PrepareStatement("SELECT COUNT(*) FROM t");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(Statement->Step());
    return Statement->ColumnInt(0);
  }

  TTempDir FTemp;
  std::unique_ptr<TSQLiteDatabase> FSQLite;
};

// Each type bound by name comes back as stored, with its type.
TEST_F(TDbConnectionTest, EachTypeBoundByNameReadsBackAsStored) {
  struct TCase {
    const char* Name;
    std::function<void(IKDbStatement&)> Bind;
    TKDbType Type;
    std::function<void(const IKDbStatement&)> Check;
  };
  // Built with an explicit length of 3 so the NUL byte stays inside the text.
  const std::string WithNul("a\0b", 3);
  const std::vector<TCase> Cases = {
      {"largest integer",
       [](IKDbStatement& S) { S.BindInt(":v", std::numeric_limits<std::int64_t>::max()); },
       TKDbType::dtInteger,
       [](const IKDbStatement& S) {
         EXPECT_EQ(S.ColumnInt(0), std::numeric_limits<std::int64_t>::max());
       }},
      {"smallest integer",
       [](IKDbStatement& S) { S.BindInt(":v", std::numeric_limits<std::int64_t>::min()); },
       TKDbType::dtInteger,
       [](const IKDbStatement& S) {
         EXPECT_EQ(S.ColumnInt(0), std::numeric_limits<std::int64_t>::min());
       }},
      {"double", [](IKDbStatement& S) { S.BindFloat(":v", -0.1); }, TKDbType::dtFloat,
       [](const IKDbStatement& S) { EXPECT_EQ(S.ColumnFloat(0), -0.1); }},
      {"text", [](IKDbStatement& S) { S.BindText(":v", "Ünïcödé ';--\""); }, TKDbType::dtText,
       [](const IKDbStatement& S) { EXPECT_EQ(S.ColumnText(0), "Ünïcödé ';--\""); }},
      {"empty text is no NULL", [](IKDbStatement& S) { S.BindText(":v", std::string_view()); },
       TKDbType::dtText, [](const IKDbStatement& S) { EXPECT_EQ(S.ColumnText(0), ""); }},
      {"null", [](IKDbStatement& S) { S.BindNull(":v"); }, TKDbType::dtNull,
       [](const IKDbStatement& S) {
         EXPECT_EQ(S.ColumnInt(0), 0);
         EXPECT_EQ(S.ColumnText(0), "");
       }},
      {"blob with a NUL byte", [&](IKDbStatement& S) { S.BindBlob(":v", WithNul); },
       TKDbType::dtBlob, [&](const IKDbStatement& S) { EXPECT_EQ(S.ColumnBlob(0), WithNul); }},
      {"empty blob is no NULL", [](IKDbStatement& S) { S.BindBlob(":v", std::string_view()); },
       TKDbType::dtBlob, [](const IKDbStatement& S) { EXPECT_EQ(S.ColumnBlob(0), ""); }},
  };
  const auto Insert = Db().PrepareStatement("INSERT INTO t (v) VALUES (:v)");
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Case.Bind(*Insert);
    // A name the statement lacks is skipped without error.
    Insert->BindInt(":NotThere", 1);
    Insert->Execute();
    // Resets the statement before the next case binds and runs it again.
    Insert->Reset();
    const auto Read = Db().PrepareStatement("SELECT v FROM t WHERE ID = :ID");
    Read->BindInt(":ID", Db().LastInsertID());
    ASSERT_TRUE(Read->Step());
    EXPECT_EQ(Read->ColumnName(0), "v");
    EXPECT_EQ(Read->ColumnType(0), Case.Type);
    Case.Check(*Read);
    EXPECT_FALSE(Read->Step());
    // Past the last row every column reads as NULL.
    EXPECT_EQ(Read->ColumnType(0), TKDbType::dtNull);
    EXPECT_EQ(Read->ColumnText(0), "");
  }
  EXPECT_EQ(Count(), static_cast<std::int64_t>(Cases.size()));
}

// Reset unbinds: a statement run again holds none of the last run's values.
TEST_F(TDbConnectionTest, ResetRunsTheStatementAgainWithEveryParameterUnbound) {
  const auto Insert = Db().PrepareStatement("INSERT INTO t (v) VALUES (:v)");
  Insert->BindText(":v", "first");
  Insert->Execute();
  Insert->Reset();
  Insert->Execute();
  const auto Read = Db().PrepareStatement("SELECT typeof(v) FROM t ORDER BY ID");
  ASSERT_TRUE(Read->Step());
  EXPECT_EQ(Read->ColumnText(0), "text");
  ASSERT_TRUE(Read->Step());
  EXPECT_EQ(Read->ColumnText(0), "null");
}

// Three forms are checked. A plain begin and rollback leaves no row. A TKDbTransaction scope left
// without Commit rolls back when destroyed. A committed scope keeps its row, so the count is 1.
TEST_F(TDbConnectionTest, ARollbackLeavesNothingAndAScopeLeftUncommittedRollsBack) {
  Db().BeginTransaction();
  EXPECT_TRUE(Db().InTransaction());
  Db().PrepareStatement("INSERT INTO t (v) VALUES (1)")->Execute();
  Db().RollbackTransaction();
  EXPECT_FALSE(Db().InTransaction());
  EXPECT_EQ(Count(), 0);
  {
    TKDbTransaction Transaction(Db());
    Db().PrepareStatement("INSERT INTO t (v) VALUES (2)")->Execute();
  }
  EXPECT_FALSE(Db().InTransaction());
  EXPECT_EQ(Count(), 0);
  {
    TKDbTransaction Transaction(Db());
    Db().PrepareStatement("INSERT INTO t (v) VALUES (3)")->Execute();
    Transaction.Commit();
  }
  EXPECT_EQ(Count(), 1);
  // A rollback without a transaction (SQLite ends one itself on some failures) is no failure.
  Db().RollbackTransaction();
}

TEST_F(TDbConnectionTest, ChangeNoticesCountRowsNameTheInsertAndSeeAnotherConnectionsWrite) {
  // Collects "table rowid" for each change it hears and records when the connection closes.
  struct TListener : IKDbRowListener {
    void RowChanged(std::string_view, std::string_view Table, std::int64_t RowID) override {
      Heard.push_back(std::string(Table) + " " + std::to_string(RowID));
    }
    void Closed() override { Ended = true; }
    std::vector<std::string> Heard;
    bool Ended = false;
  };
  auto Listener = std::make_shared<TListener>();
  Db().AddRowListener(Listener);
  const std::int64_t Before = Db().TotalChanges();
  const std::int64_t Version = Db().DataVersion();
  Db().PrepareStatement("INSERT INTO t (v) VALUES (1)")->Execute();
  Db().PrepareStatement("INSERT INTO t (v) VALUES (2)")->Execute();
  EXPECT_EQ(Db().LastInsertID(), 2);
  Db().PrepareStatement("UPDATE t SET v = v + 1")->Execute();
  // Two inserts and an update of two rows make 4 changes, heard as rows 1, 2, 1, 2.
  EXPECT_EQ(Db().TotalChanges() - Before, 4);
  EXPECT_EQ(Listener->Heard, (std::vector<std::string>{"t 1", "t 2", "t 1", "t 2"}));
  // Its own writes leave the data version as it was; another connection's commit changes it.
  EXPECT_EQ(Db().DataVersion(), Version);
  {
    // The second connection's insert is the table's third row, so its LastInsertID is 3. It ends
    // when the block closes, so the change is committed before DataVersion is read again.
    TSQLiteDatabase Other(FileName());
    Other.ExecSQL("INSERT INTO t (v) VALUES (9)");
    EXPECT_EQ(Other.LastInsertID(), 3);
  }
  EXPECT_NE(Db().DataVersion(), Version);
  // Another connection's rows are not this one's changes.
  EXPECT_EQ(Db().TotalChanges() - Before, 4);
  EXPECT_EQ(Listener->Heard.size(), 4u);
  // Destroying the connection calls Closed. The listener is shared, so it outlives the connection
  // and its Ended flag can still be read.
  FSQLite.reset();
  EXPECT_TRUE(Listener->Ended);
}

TEST_F(TDbConnectionTest, FailuresRaiseTheInterfacesExceptionWithTheResultCode) {
  try {
    Db().PrepareStatement("SELECT * FROM missing");
    FAIL() << "prepared";
  } catch (const EKDbException& Error) {
    // A prepare failure gives code 1, SQLite's generic error. The message starts with "Error
    // executing SQL." and CRLF; rfind with position 0 tests the start of the text.
    EXPECT_EQ(Error.ErrorCode(), 1);
    EXPECT_EQ(std::string(Error.what()).rfind("Error executing SQL.\r\n", 0), 0u) << Error.what();
  }
  Db().PrepareStatement("CREATE TABLE u (ID INTEGER PRIMARY KEY)")->Execute();
  const auto Insert = Db().PrepareStatement("INSERT INTO u (ID) VALUES (:ID)");
  Insert->BindInt(":ID", 1);
  Insert->Execute();
  Insert->Reset();
  Insert->BindInt(":ID", 1);
  try {
    Insert->Execute();
    FAIL() << "inserted twice";
  } catch (const EKDbException& Error) {
    // The low 8 bits of the code hold the primary result, so an extended constraint code still
    // compares equal to dcConstraint. A failure while running starts its message with "Error
    // executing SQL statement." instead.
    EXPECT_EQ(Error.ErrorCode() & 0xff, dcConstraint);
    EXPECT_EQ(std::string(Error.what()).rfind("Error executing SQL statement.\r\n", 0), 0u)
        << Error.what();
  }
  // The statement goes on after its failure.
  Insert->Reset();
  Insert->BindInt(":ID", 2);
  Insert->Execute();
}

// The pending parameters written over the interface belong to the next statement only,
// whatever becomes of it: taken by one that fails to prepare or to run, and dropped with a
// transaction scope left uncommitted, so that none binds into a later statement.
TEST_F(TDbConnectionTest, PendingParametersNeverOutliveTheirStatementOrAnUncommittedScope) {
  // The unique index makes a second insert of 1 fail, giving a failure while running beside the
  // prepare failure on the missing table.
  Db().ExecSQL("CREATE UNIQUE INDEX OneOfEach ON t(v)");
  Db().AddParamInt(":v", 1);
  Db().ExecSQL("INSERT INTO t (v) VALUES (:v)");
  // Both failures must leave no pending parameter behind.
  for (const char* SQL : {"INSERT INTO missing VALUES (:v)", "INSERT INTO t (v) VALUES (:v)"}) {
    SCOPED_TRACE(SQL);
    Db().AddParamInt(":v", 1);
    EXPECT_THROW(Db().ExecSQL(SQL), EKDbException);
    EXPECT_FALSE(Db().HasPendingParams());
  }
  // The exception unwinds the scope before any statement runs, and the text parameter added inside
  // it must be dropped along with the scope.
  try {
    TKDbTransaction Transaction(Db());
    Db().AddParamText(":v", "left behind");
    throw std::runtime_error("failed before its statement ran");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(Db().HasPendingParams());
  // With no parameter bound, :v is NULL, so the new row's type is "null" and not "text".
  Db().ExecSQL("INSERT INTO t (v) VALUES (:v)");
  EXPECT_EQ(Db().GetTableString("SELECT typeof(v) FROM t ORDER BY ID DESC LIMIT 1"), "null");
  // A result table reads its rows through the interface's statement.
  const auto Table = Db().GetTable("SELECT ID, v AS Value FROM t ORDER BY ID");
  // Column names match without regard to case, so "VALUE" finds the alias Value at index 1.
  EXPECT_EQ(Table->ColumnIndex("VALUE"), 1);
  ASSERT_FALSE(Table->Eof());
  EXPECT_EQ(Table->FieldAsInteger(1), 1);
  EXPECT_EQ(Table->FieldType(1), TKDbType::dtInteger);
  Table->Next();
  ASSERT_FALSE(Table->Eof());
  EXPECT_EQ(Table->FieldType(1), TKDbType::dtNull);
  Table->Next();
  EXPECT_TRUE(Table->Eof());
  // Once the table is at its end, a field reads as empty text.
  EXPECT_EQ(Table->FieldAsView(1), "");
}

}  // namespace
