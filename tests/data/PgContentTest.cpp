// The program's content moved between a file and a server and back: nothing lost or changed,
// and a copy that fails half-way leaves the server as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/postgres/PgConnection.h"
#include "data/safety/CopyContent.h"
#include "data/sqlite/DataBase.h"
#include "support/PgFixture.h"
#include "support/SQLiteQuery.h"
#include "support/TempDir.h"

namespace {

class TPgContentTest : public TKPgTest {
 protected:
  std::string NewFile(const std::string& Name) {
    const std::string Path = (FFolder.Path() / Name).string();
    CreateDataBase(Path);
    return Path;
  }
  // Each statement on its own: a statement runs alone.
  static void Run(TSQLiteDatabase& File, const std::vector<std::string>& Statements) {
    for (const std::string& Statement : Statements) File.ExecSQL(Statement);
  }
  static std::string Dump(const std::string& File) {
    std::string All;
    for (const char* Table : ContentTables) All += DumpRows(File, Table) + "\n";
    return All;
  }
  TTempDir FFolder;
};

TEST_F(TPgContentTest, AFileMovedToAServerAndBackComesBackTheSame) {
  const std::string Mine = NewFile("mine.db");
  {
    TSQLiteDatabase File(Mine, TSQLiteOpenMode::ReadWrite);
    Run(File, {"INSERT INTO software VALUES (7, 'Ordwell ☃', 45000.125, 1, NULL)",
               "INSERT INTO software VALUES (9, 'second', 45001.5, 0, 'notes\nover lines')",
               "INSERT INTO versions VALUES (3, 7, 1, '1.0', 'first', 2, 45000.5, NULL)",
               "INSERT INTO Items VALUES (40, 7, 3, 'a need', '', 0, 1, 45002.75)",
               "INSERT INTO Items VALUES (41, 7, 3, 'quote '' and \\ and %_', NULL, 2, 0, NULL)",
               "INSERT INTO OWSystem VALUES (1)"});
  }
  TPgConnection Server(Uri());
  {
    TSQLiteDatabase File(Mine, TSQLiteOpenMode::ReadOnly);
    CopyContent(File, Server);
  }
  const std::string Back = NewFile("back.db");
  {
    TSQLiteDatabase File(Back, TSQLiteOpenMode::ReadWrite);
    CopyContent(Server, File);
  }
  EXPECT_EQ(Dump(Back), Dump(Mine));
  // The server's identities continue past the IDs it was given.
  auto Insert = Server.PrepareStatement("INSERT INTO Items (SoftwareID) VALUES (7)");
  Insert->Execute();
  EXPECT_EQ(Server.LastInsertID(), 42);
}

// More rows than one INSERT carries to a server: whole batches and a part of one, every kind
// of value among them.
TEST_F(TPgContentTest, ALargeTableCopiedToAServerAndBackComesBackTheSame) {
  const std::string Mine = NewFile("many.db");
  {
    TSQLiteDatabase File(Mine, TSQLiteOpenMode::ReadWrite);
    Run(File, {"INSERT INTO software VALUES (1, 'many', 45000.5, 0, NULL)",
               "INSERT INTO versions VALUES (2, 1, 1, '1.0', 'first', 0, 45000.25, NULL)",
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2345) "
               "INSERT INTO Items SELECT i * 3, 1, 2, 'item ' || i, CASE WHEN i % 7 = 0 THEN NULL "
               "ELSE 'notes '' ' || i END, i % 3, i % 2, 45000 + i / 8.0 FROM n"});
  }
  TPgConnection Server(Uri());
  {
    TSQLiteDatabase File(Mine, TSQLiteOpenMode::ReadOnly);
    CopyContent(File, Server);
  }
  const std::string Back = NewFile("many-back.db");
  {
    TSQLiteDatabase File(Back, TSQLiteOpenMode::ReadWrite);
    CopyContent(Server, File);
  }
  EXPECT_EQ(Dump(Back), Dump(Mine));
  auto Insert = Server.PrepareStatement("INSERT INTO Items (SoftwareID) VALUES (1)");
  Insert->Execute();
  EXPECT_EQ(Server.LastInsertID(), 2345 * 3 + 1);
}

TEST_F(TPgContentTest, ACopyThatFailsHalfWayLeavesTheServerAsItWas) {
  TPgConnection Server(Uri());
  const std::string Before = NewFile("before.db");
  {
    TSQLiteDatabase File(Before, TSQLiteOpenMode::ReadWrite);
    File.ExecSQL("INSERT INTO software VALUES (1, 'kept', 1.0, 0, '');");
    CopyContent(File, Server);
  }
  // Another tool left a text where a number belongs, in the last table copied.
  const std::string Odd = NewFile("odd.db");
  {
    TSQLiteDatabase File(Odd, TSQLiteOpenMode::ReadWrite);
    Run(File, {"INSERT INTO software VALUES (2, 'new', 2.0, 0, '')",
               "INSERT INTO OWSystem VALUES ('not a number')"});
    EXPECT_THROW(CopyContent(File, Server), EKDbException);
  }
  const std::string After = NewFile("after.db");
  {
    TSQLiteDatabase File(After, TSQLiteOpenMode::ReadWrite);
    CopyContent(Server, File);
  }
  EXPECT_EQ(Dump(After), Dump(Before));
}

}  // namespace
