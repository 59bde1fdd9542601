// The address of a PostgreSQL database as the program shows it.
#pragma once

#include <string>

// Address (a connection URI "postgresql://user:secret@host/db?password=..." or keywords
// "service=NAME password=...") without any password, to name the database in messages and
// titles.
std::string AddressWithoutPassword(const std::string& Address);
