// A backup of the database file, shared by the main window and the command line. It never
// writes over the database file and goes through TKCReplaceFile, so a new file is on disk once
// it returns and an existing target is left as it was on failure.
#pragma once

#include <string>

#include "data/files/TransferTarget.h"

// Writes a copy of the database (GetDataBaseFileName) to Target through a temporary file in
// Target's folder, renamed over Target once complete and checked (PRAGMA quick_check): one
// committed state, whatever other programs write meanwhile. A database in rollback-journal
// mode, the program's own, is copied byte for byte under a read transaction; one in WAL mode
// through SQLite's backup, the copy then set back to rollback-journal mode. An existing Target
// is refused unless AllowReplace, the database file always.
// A database that fails the check is refused ("... is damaged, so it was not backed up"),
// unless Damage is given: then the copy is kept as it is and the check's findings are put in
// *Damage ("" for an intact copy). A restore saves the database it replaces that way: a
// damaged database is exactly what a restore is for, and its bytes are kept all the same.
// When the database in use is a server's, the copy is an ordinary database file made anew
// with the program's tables and indexes and the server's rows, read in one transaction.
void BackUpDataBase(const std::string& Target, bool AllowReplace, std::string* Damage = nullptr);
