// Reading a backup for a restore: whether a file is an Ordwell database, and its content
// rebuilt from the program's tables only. The store (data/Store.h) writes it into the
// database and opens the database again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/files/TransferTarget.h"
#include "data/sqlite/SQLiteTable.h"

// Raises EKFileTransfer with the reason unless FileName is an Ordwell database: an SQLite
// file with the four tables and their columns that passes PRAGMA integrity_check.
void CheckOrdwellDataBase(const std::string& FileName);

// The content of the backup FileName rebuilt in a private scratch database, ready to be written
// into Live (the database file, open) with CopyDataBase: refused (EKFileTransfer, nothing
// changed) when FileName is not an Ordwell database, is the database itself, or holds a value
// the program cannot show (an ID beyond 32 bits, ...), with the reason. The backup is read as
// SQLite reads it, with its WAL, and never written to. Only the program's four tables, their
// declared columns and the program's indexes are carried; whatever else it holds (triggers,
// views, other tables and indexes, other columns) is named in LeftOut.
std::unique_ptr<TSQLiteDatabase> StageRestore(const std::string& FileName, TSQLiteDatabase& Live,
                                              std::vector<std::string>& LeftOut);
// The same for a database that is not a file (a server): any file may be restored, the
// database file of the folder too.
std::unique_ptr<TSQLiteDatabase> StageRestore(const std::string& FileName,
                                              std::vector<std::string>& LeftOut);
// The sentence that names what a restore left out, without a full stop; "" when nothing was.
std::string LeftOutText(const std::vector<std::string>& LeftOut);
