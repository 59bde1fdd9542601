// The one place where the program's SQLite statement texts become PostgreSQL's. A text runs
// as it is where PostgreSQL takes it; each rule that changes one says why in PgSql.cpp.
#pragma once

#include <string>
#include <vector>

enum class TPgSqlKind { Other, Read, Write, Begin, Commit, Rollback, Savepoint, Release };

struct TPgSql {
  std::string Text;                     // what the server runs
  std::vector<std::string> Parameters;  // the names (":ID") of $1, $2...
  TPgSqlKind Kind = TPgSqlKind::Other;
  std::string Table;        // the table a write changes, in the program's spelling
  bool ReturnsIDs = false;  // the write returns the ID of each row it touched
  bool Insert = false;
  bool GivesID = false;  // an insert naming the ID column: the identity must move past it
};

// Raises EKDbException for a statement only SQLite takes (PRAGMA, ATTACH, sqlite_master,
// rowid...).
TPgSql TranslatePgSql(const std::string& SQL);
