// Opening the database, opening it again and putting a backup in its place, without leaving
// the program. The connection (GlobalDataBase) and the repositories (GlobalDataAccess) are
// closed and opened again here; whoever keeps state about the open database (the window's
// tree, page and change history) refreshes it after these return, also when they raise.
#pragma once

#include <string>
#include <vector>

#include "data/files/TransferTarget.h"

// Puts the content of the backup FileName into the database: refused (nothing changed) when
// FileName is not an Ordwell database, is the database itself, or holds a value the program
// cannot show (an ID beyond 32 bits, ...), with the reason. The backup is read as SQLite reads
// it, with its WAL, and never written to. Only the program's four tables, their declared
// columns and the program's indexes are restored; whatever else it holds (triggers, views,
// other tables and indexes, other columns) is named in LeftOut. The current database is first
// saved as a dated backup (WriteDatedBackUp); the restored content is then written into the
// database through SQLite, in one transaction under its locks, so that another program that
// has it open sees one or the other, and the file keeps its journal mode. Returns the path of
// the dated backup.
std::string RestoreDataBase(const std::string& FileName,
                            std::vector<std::string>* LeftOut = nullptr);

// Closes the connection and the repositories and opens the stored database folder's file
// again, proving it is a database; the window's undo history starts anew. After another
// program replaced the file (DataBaseFileState), this reaches the new one.
void ReopenDataBase();

// Makes Folder (absolute, created when missing) the database folder: its database is created
// with the tables when there is none, checked as CheckOrdwellDataBase does when there is
// one, opened, and the folder stored in the settings. On failure the database before stays
// open and the setting unchanged.
void SwitchDataBaseFolder(const std::string& Folder);
