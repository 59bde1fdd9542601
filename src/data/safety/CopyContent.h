// The program's content moved between two databases of either kind through the database
// interface: how a server's data becomes an ordinary backup file, and how a backup file is
// put on a server.
#pragma once

#include "data/db/Connection.h"

// The program's four tables in the order their rows may be written (owners first).
inline constexpr const char* ContentTables[] = {"software", "versions", "Items", "OWSystem"};

// Empties To's four tables and fills them with From's rows, IDs and every column From's table
// has, in To's one transaction: all or nothing. From is only read. Raises EKDbException.
void CopyContent(IKDbConnection& From, IKDbConnection& To);
