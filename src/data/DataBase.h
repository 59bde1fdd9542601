// Where the database file lives, creating it with its schema, and the one connection.
#pragma once

#include <memory>
#include <string>

#include "data/SQLiteTable.h"

// The four CREATE TABLE statements, each ended by ";".
extern const char* const DataBaseSchema;

// The one process-wide connection, opened by OpenDataBase and closed at exit.
extern std::unique_ptr<TSQLiteDatabase> GlobalDataBase;

std::string GetDataBaseStoreDir();
void SetDataBaseStoreDir(const std::string& Dir);
// The folder (created when missing) plus "ordwell.db".
std::string GetDataBaseFileName();
bool DataBaseExists();
void CreateDataBase(const std::string& Path);
// The statements of DataBaseSchema, one by one, on an open connection (CreateDataBase's
// work; the fuzz targets give it a database in memory).
void CreateSchema(TSQLiteDatabase& DataBase);
void OpenDataBase();
// Closes GlobalDataBase (at exit).
void CloseDataBase();

// The SQLite library: initialised once before any connection opens, shut down once after
// the last one has closed.
void InitialiseSQLiteLibrary();
void ShutdownSQLiteLibrary();
