// Where the database file lives, creating it with its schema, and the one connection.
#pragma once

#include <memory>
#include <string>

#include "data/db/GlobalDataBase.h"
#include "data/sqlite/SQLiteTable.h"

// The four CREATE TABLE statements, each ended by ";".
extern const char* const DataBaseSchema;
// The indexes the lists find their rows through (CREATE INDEX IF NOT EXISTS, each ended by
// ";"). Each one's key begins with exactly the columns a list compares for equality, followed
// by nothing or by ID, so rows of one key follow in ID order, the order the lists have
// without them.
extern const char* const DataBaseIndexes;

// The one process-wide connection is GlobalDataBase (data/db), which OpenDataBase opens on
// the file. This gives it as the SQLite file it is, for the jobs that work on the file itself:
// std::logic_error when no database is open, EKDbException when the one open is no file.
TSQLiteDatabase& FileDataBase();
// Whether a database is open and is not a file (a server's, behind the same interface).
bool ServerDataBaseOpen();

std::string GetDataBaseStoreDir();
void SetDataBaseStoreDir(const std::string& Dir);
// The folder plus "ordwell.db": a name only. Only a start that finds the database missing
// creates it, and its folder (src/app/Init.cpp).
std::string GetDataBaseFileName();
// A regular file that is not empty: an empty one (0 bytes) is created anew with the tables.
bool DataBaseExists();
void CreateDataBase(const std::string& Path);
// The statements of DataBaseSchema and DataBaseIndexes, one by one, on an open connection
// (CreateDataBase's work; the fuzz targets give it a database in memory).
void CreateSchema(TSQLiteDatabase& DataBase);
// Its two halves: rows are copied in faster between them.
void CreateTables(TSQLiteDatabase& DataBase);
void CreateIndexes(TSQLiteDatabase& DataBase);
// Opens GlobalDataBase (an existing file only: nothing is created) and adds the indexes a
// file written before them lacks. A file that cannot take them now (read-only, locked by
// another program, not a database) is opened without them: the lists are only slower. The
// file's identity and schema cookie are taken for DataBaseFileState.
void OpenDataBase();
// Closes GlobalDataBase (at exit).
void CloseDataBase();

// What the path of GlobalDataBase holds now, against what it held when OpenDataBase opened
// it. SQLite goes on reading and writing the file it opened, whatever the path holds since.
enum class TKTDataBaseFileState {
  dfSame,
  // Another file was renamed over it, or another database written into it in place (SQLite's
  // backup API, as `ordwell --restore` uses, raises the schema cookie).
  dfReplaced,
  // Removed, or its folder removed.
  dfGone
};
TKTDataBaseFileState DataBaseFileState();

// The SQLite library: initialised once before any connection opens, shut down once after
// the last one has closed.
void InitialiseSQLiteLibrary();
void ShutdownSQLiteLibrary();
