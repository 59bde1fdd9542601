// Where the database file lives, creating it with its schema, and the one connection.
#pragma once

#include <memory>
#include <string>

#include "data/SQLiteTable.h"

// The four CREATE TABLE statements, each ended by ";".
extern const char* const DataBaseSchema;
// The indexes the lists find their rows through (CREATE INDEX IF NOT EXISTS, each ended by
// ";"). Each one's key begins with exactly the columns a list compares for equality, followed
// by nothing or by ID, so rows of one key follow in ID order, the order the lists have
// without them.
extern const char* const DataBaseIndexes;

// The one process-wide connection, opened by OpenDataBase and closed at exit.
extern std::unique_ptr<TSQLiteDatabase> GlobalDataBase;

std::string GetDataBaseStoreDir();
void SetDataBaseStoreDir(const std::string& Dir);
// The folder (created when missing) plus "ordwell.db".
std::string GetDataBaseFileName();
bool DataBaseExists();
void CreateDataBase(const std::string& Path);
// The statements of DataBaseSchema and DataBaseIndexes, one by one, on an open connection
// (CreateDataBase's work; the fuzz targets give it a database in memory).
void CreateSchema(TSQLiteDatabase& DataBase);
// Its two halves: rows are copied in faster between them.
void CreateTables(TSQLiteDatabase& DataBase);
void CreateIndexes(TSQLiteDatabase& DataBase);
// Opens GlobalDataBase and adds the indexes a file written before them lacks. A file that
// cannot take them now (read-only, locked by another program, not a database) is opened
// without them: the lists are only slower.
void OpenDataBase();
// Closes GlobalDataBase (at exit).
void CloseDataBase();

// The SQLite library: initialised once before any connection opens, shut down once after
// the last one has closed.
void InitialiseSQLiteLibrary();
void ShutdownSQLiteLibrary();
