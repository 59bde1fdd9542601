// Consistent copies of a whole database, whatever other programs write to it meanwhile: the
// file's bytes read under a read transaction, or SQLite's online backup from one connection
// into another.
#pragma once

#include <functional>
#include <string_view>

#include "data/sqlite/SQLiteTable.h"

// Hands the bytes of Source's file to Write, read through SQLite's own handle while a read
// transaction keeps every writer out, so they are one committed state of the database. Only
// a rollback-journal database is whole in its file: in WAL mode nothing is read and the
// answer is false.
bool ReadDataBaseFile(TSQLiteDatabase& Source, const std::function<void(std::string_view)>& Write);

// Writes the whole database of Source (its schema SourceSchema: "main", "temp" or an attached
// one) over the main database of Target, in one transaction of Target under Target's own
// locks: other connections to Target see the old content or the new, and a failure (another
// program's lock outlasting the busy timeout, a full disk) leaves Target as it was. Target
// keeps its journal mode; in WAL mode its page size must be Source's.
void CopyDataBase(TSQLiteDatabase& Source, TSQLiteDatabase& Target,
                  const char* SourceSchema = "main");
