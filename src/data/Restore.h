// Putting a backup back in place of the database, and opening the database again or another
// database folder, without leaving the program. The connection (GlobalDataBase) and the
// repositories (GlobalDataAccess) are closed and opened again here; whoever keeps state
// about the open database (the window's tree, page and change history) refreshes it after
// these return, also when they raise.
#pragma once

#include <string>

#include "data/BackUpExport.h"

// Raises EKFileTransfer with the reason unless FileName is an Ordwell database: an SQLite
// file with the four tables and their columns that passes PRAGMA integrity_check.
void CheckOrdwellDataBase(const std::string& FileName);

// Replaces the database with a copy of FileName: refused (nothing changed) when FileName is
// not an Ordwell database or is the database itself. The current database is first saved as
// a dated backup (WriteDatedBackUp); the copy is checked again, then renamed over the
// database while no other program holds it. Returns the path of that backup.
std::string RestoreDataBase(const std::string& FileName);

// Closes the connection and the repositories and opens the stored database folder's file
// again, proving it is a database.
void ReopenDataBase();
// The open database's file has been renamed or removed since it was opened (another program
// restored a backup): ReopenDataBase then reaches the new one.
bool DataBaseFileMoved();

// Makes Folder (absolute, created when missing) the database folder: its database is created
// with the tables when there is none, checked as CheckOrdwellDataBase does when there is
// one, opened, and the folder stored in the settings. On failure the database before stays
// open and the setting unchanged.
void SwitchDataBaseFolder(const std::string& Folder);
