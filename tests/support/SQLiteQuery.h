// Reads a database file with a read-only connection of its own, as a user with the sqlite3
// shell would, without changing it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The first column of the first row of SQL's answer; -1 when the file cannot be opened, the
// statement fails or there is no row.
std::int64_t QueryInt(const std::filesystem::path& DataBaseFile, const std::string& SQL);
// The number of rows of Table; -1 as for QueryInt.
std::int64_t CountRows(const std::filesystem::path& DataBaseFile, const std::string& Table);
// The tables of the database (sorted by name); empty when the file cannot be opened.
std::vector<std::string> TableNames(const std::filesystem::path& DataBaseFile);
// Every row of Table in the order a query without ORDER BY gives them, each value with its
// storage class: two dumps are equal only when the rows, their IDs, values and order are.
std::string DumpRows(const std::filesystem::path& DataBaseFile, const std::string& Table);
