// The database of a program used for years: the versions and items of all products
// interleaved in the tables. At scale 1 it has 20 products, 2,000 versions and 200,000
// items; scale N has N times as many of each, while product 1 always has the same 100
// versions of 1,000 items each, so its report is the same size at every scale.
#pragma once

#include <string>

inline constexpr int InterleavedReportSoftware = 1;

// A folder holding the database as "ordwell.db" (a database folder of the program), made
// first in BenchDataFolder() when missing.
std::string InterleavedStore(int Scale);
