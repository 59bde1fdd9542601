// The SQLite statement texts as the PostgreSQL connection sends them, the address it shows and
// the result codes of the server's errors: no server needed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/db/DbError.h"
#include "data/postgres/PgAddress.h"
#include "data/postgres/PgResult.h"
#include "data/postgres/PgSql.h"

namespace {

// One translation case: the SQLite text that goes in, and every field TranslatePgSql is expected
// to fill for it; the loop below compares all six.
struct TSqlCase {
  const char* SQL;
  // The exact text sent to the server, spacing included: the OR REPLACE and OR IGNORE cases keep a
  // double space where those words were taken out.
  const char* Text;
  // Parameter names in the order of their numbers, each name once: ":S" used twice gives one
  // entry, and both uses become $1.
  std::vector<std::string> Parameters;
  TPgSqlKind Kind;
  // The table a write names, as the expected values spell it; empty for reads and for BEGIN,
  // COMMIT and ROLLBACK.
  const char* Table;
  // True exactly where Text is expected to end in "RETURNING ID"; the OWSystem delete, whose table
  // has no ID, is false.
  bool ReturnsIDs;
  // True in these cases only where the statement's own column list names ID (the versions insert
  // with :ID, the replace by "ID", the ignore of ID 1); a write that uses ID only in its WHERE is
  // false.
  bool GivesID;
};

// Rewrites that leave a statement alone are checked as closely as those that change it, since the
// same loop compares the whole text.
TEST(PgSqlTest, StatementsAreTranslatedWhereTheServerNeedsIt) {
  using K = TPgSqlKind;
  const std::vector<TSqlCase> Cases = {
      // Taken as it is.
      {"SELECT * FROM Items WHERE SoftwareID=3 and VersionID=4",
       "SELECT * FROM Items WHERE SoftwareID=3 and VersionID=4",
       {},
       K::Read,
       "",
       false,
       false},
      // One number per name, however often it is used; ':' inside quotes is text.
      {"SELECT COUNT(*) FROM Items WHERE SoftwareID=:S AND VersionID IN "
       "(SELECT ID FROM Versions WHERE SoftwareID=:S AND VersionName<>':S' AND x=:V)",
       "SELECT COUNT(*) FROM Items WHERE SoftwareID=$1 AND VersionID IN "
       "(SELECT ID FROM Versions WHERE SoftwareID=$1 AND VersionName<>':S' AND x=$2)",
       {":S", ":V"},
       K::Read,
       "",
       false,
       false},
      {"SELECT 'it''s :x', \"a:b\" FROM t WHERE a = :y",
       "SELECT 'it''s :x', \"a:b\" FROM t WHERE a = $1",
       {":y"},
       K::Read,
       "",
       false,
       false},
      // An insert returns its ID; the trailing semicolon goes.
      {"INSERT INTO SOFTWARE(SoftwareName,CreatedTime,Status,Notes) VALUES(:SName,:T,:S,:N);",
       "INSERT INTO SOFTWARE(SoftwareName,CreatedTime,Status,Notes) VALUES($1,$2,$3,$4) "
       "RETURNING ID",
       {":SName", ":T", ":S", ":N"},
       K::Write,
       "software",
       true,
       false},
      {"INSERT INTO versions (ID, SoftwareID, StartTime, EndTime) VALUES (:ID, :S, :T, :T)",
       "INSERT INTO versions (ID, SoftwareID, StartTime, EndTime) VALUES ($1, $2, $3, $3) "
       "RETURNING ID",
       {":ID", ":S", ":T"},
       K::Write,
       "versions",
       true,
       true},
      {"UPDATE Items SET Status=:ST  WHERE ID=:D;",
       "UPDATE Items SET Status=$1  WHERE ID=$2 RETURNING ID",
       {":ST", ":D"},
       K::Write,
       "Items",
       true,
       false},
      {"DELETE FROM \"Items\" WHERE ID=:ID",
       "DELETE FROM \"items\" WHERE ID=$1 RETURNING ID",
       {":ID"},
       K::Write,
       "Items",
       true,
       false},
      // OWSystem has no ID to return.
      {"DELETE FROM OWSystem", "DELETE FROM OWSystem", {}, K::Write, "OWSystem", false, false},
      // Undo's row image: replaced in place by its ID.
      {"INSERT OR REPLACE INTO \"Items\"(\"ID\",\"Notes\",\"Status\") VALUES(:V1,:V2,:V3)",
       "INSERT  INTO \"items\"(\"id\",\"notes\",\"status\") VALUES($1,$2,$3) ON CONFLICT (ID) DO "
       "UPDATE SET notes = EXCLUDED.notes, status = EXCLUDED.status RETURNING ID",
       {":V1", ":V2", ":V3"},
       K::Write,
       "Items",
       true,
       true},
      {"INSERT OR IGNORE INTO software (ID) VALUES (1)",
       "INSERT  INTO software (ID) VALUES (1) ON CONFLICT DO NOTHING RETURNING ID",
       {},
       K::Write,
       "software",
       true,
       true},
      // Comparisons summed as integers; a sum of something else as it is.
      {"SELECT VersionID, SUM(ItemType=0), SUM(Status=2), SUM(Status) FROM Items GROUP BY "
       "VersionID",
       "SELECT VersionID, SUM((ItemType=0)::integer), SUM((Status=2)::integer), SUM(Status) FROM "
       "Items GROUP BY VersionID",
       {},
       K::Read,
       "",
       false,
       false},
      {"SELECT Notes FROM Items WHERE Notes LIKE :P AND x NOT like 'a%'",
       "SELECT Notes FROM Items WHERE Notes ILIKE $1 AND x NOT ILIKE 'a%'",
       {":P"},
       K::Read,
       "",
       false,
       false},
      {"SELECT IFNULL(a, 0), group_concat(Name, ', ') FROM t WHERE a == 1 LIMIT -1",
       "SELECT COALESCE(a, 0), string_agg(Name, ', ') FROM t WHERE a = 1 LIMIT ALL",
       {},
       K::Read,
       "",
       false,
       false},
      {"SELECT a::text FROM t", "SELECT a::text FROM t", {}, K::Read, "", false, false},
      // The connection runs these itself.
      {"BEGIN IMMEDIATE", "BEGIN", {}, K::Begin, "", false, false},
      {"COMMIT", "COMMIT", {}, K::Commit, "", false, false},
      {"END", "COMMIT", {}, K::Commit, "", false, false},
      {"ROLLBACK", "ROLLBACK", {}, K::Rollback, "", false, false},
  };
  // SCOPED_TRACE adds the input SQL to every failure in this pass, so a failed expectation names
  // its case.
  for (const TSqlCase& Case : Cases) {
    SCOPED_TRACE(Case.SQL);
    // Translation alone, with no connection: any mismatch is in the text rewriting, not the
    // server.
    const TPgSql Sql = TranslatePgSql(Case.SQL);
    EXPECT_EQ(Sql.Text, Case.Text);
    EXPECT_EQ(Sql.Parameters, Case.Parameters);
    EXPECT_EQ(Sql.Kind, Case.Kind);
    EXPECT_EQ(Sql.Table, Case.Table);
    EXPECT_EQ(Sql.ReturnsIDs, Case.ReturnsIDs);
    EXPECT_EQ(Sql.GivesID, Case.GivesID);
  }
}

// Each of these uses a word only SQLite knows, as a command, a table, a column, a collation or a
// function.
TEST(PgSqlTest, StatementsOnlySQLiteKnowsAreRefusedByName) {
  for (const char* SQL :
       {"PRAGMA quick_check", "SELECT count(*) FROM sqlite_master", "SELECT rowid FROM Items",
        "ATTACH 'x.db' AS b", "SELECT type FROM t WHERE name = :Name COLLATE NOCASE",
        "SELECT strftime('%Y', CreatedTime) FROM Items", "SELECT typeof(ID) FROM Items"}) {
    SCOPED_TRACE(SQL);
    // The refusal comes at translation, as EKDbException, so the statement never reaches the
    // server.
    EXPECT_THROW(TranslatePgSql(SQL), EKDbException);
  }
  // Only words count: a text or a quoted name that says so is no use of it.
  EXPECT_NO_THROW(TranslatePgSql("SELECT 'PRAGMA rowid' FROM Items"));
}

// The URI form and the keyword form are both covered: in the first case the password itself holds
// an '@', so the host starts only after the last one.
TEST(PgSqlTest, AddressesLoseTheirPasswordOnly) {
  const std::vector<std::pair<std::string, std::string>> Cases = {
      {"postgresql://anna:s3cr@t@db.example/ordwell?sslmode=verify-full",
       "postgresql://anna@db.example/ordwell?sslmode=verify-full"},
      {"postgresql://anna@db.example/ordwell", "postgresql://anna@db.example/ordwell"},
      {"postgres://db.example:5433/ordwell?password=x&sslmode=require",
       "postgres://db.example:5433/ordwell?sslmode=require"},
      {"postgresql:///ordwell?host=/tmp/s&password=x", "postgresql:///ordwell?host=/tmp/s"},
      {"postgresql://db.example/ordwell?password=x", "postgresql://db.example/ordwell"},
      {"service=team", "service=team"},
      {"service=team password='a b\\'c' user=anna", "service=team user=anna"},
      {"host=db password = x dbname=o", "host=db dbname=o"},
  };
  // Keyword form drops the whole pair, even a quoted value with spaces and an escaped quote, or
  // spaces around '=', and keeps the rest in order.
  for (const auto& [Address, Shown] : Cases) EXPECT_EQ(AddressWithoutPassword(Address), Shown);
}

// Keys are the standard PostgreSQL SQLSTATE codes: the 23xxx constraint family, disk full, and bad
// text or out-of-range numbers as a mismatch.
TEST(PgSqlTest, ServerErrorsGetTheProgramsResultCodes) {
  // 42601, a syntax error, maps to 0 in this table, and 40001, a serialization failure, to
  // dcBusySnapshot, the code the conflict tests retry on.
  const std::vector<std::pair<const char*, int>> Cases = {
      {"23505", dcConstraint},   {"23503", dcConstraint},
      {"23502", dcConstraint},   {"23514", dcConstraint},
      {"53100", dcFull},         {"22P02", dcMismatch},
      {"22003", dcMismatch},     {"42601", 0},
      {"40001", dcBusySnapshot},
  };
  // The state is streamed into the failure message, so a wrong mapping names the code that caused
  // it.
  for (const auto& [State, Code] : Cases) EXPECT_EQ(PgErrorCode(State), Code) << State;
}

}  // namespace
