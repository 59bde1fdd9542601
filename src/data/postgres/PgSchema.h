// The program's four tables on a PostgreSQL server, in a schema of their own ("ordwell"):
// made on the first connection, and checked on every other.
#pragma once

#include <libpq-fe.h>

#include <string>
#include <string_view>
#include <vector>

struct TPgColumn {
  const char* Name;  // the program's spelling; the server keeps it folded to lower case
  const char* Type;  // as the server's format_type names it
};
struct TPgTable {
  const char* Name;
  std::vector<TPgColumn> Columns;
};

// The tables with the names and columns of the SQLite file's schema.
const std::vector<TPgTable>& PgTables();

// A table's or column's name as the server folds it, back in the program's spelling (the file
// store's statements and SQLite's column names spell them so); other names as they are.
std::string ProgramName(std::string_view FoldedName);

// Makes the schema when none of the four tables is there (in one transaction, under an
// advisory lock, so two programs connecting at once make it once), or raises EKDbException
// naming what differs when they are there in another shape; never alters a table. Runs
// outside a transaction of the caller. Without MayCreate (a connection made again), tables
// that are gone are not made anew, empty: that is refused instead.
void PreparePgSchema(PGconn* Conn, bool MayCreate = true);
