/*
 * Builds the interleaved database once per scale. A uniform 20*Scale x 100 x 100 database is
 * generated under a ".partial" name, and Interleave rewrites its owner columns. The file is then
 * renamed into a folder that later calls return without checking.
 */
#include "InterleavedDataBase.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "BenchDataBase.h"
#include "data/sqlite/DataBase.h"

namespace {

void Exec(sqlite3* DB, const std::string& SQL) {
  char* Error = nullptr;
  if (sqlite3_exec(DB, SQL.c_str(), nullptr, nullptr, &Error) == SQLITE_OK) return;
  const std::string Message = Error != nullptr ? Error : "unknown error";
  sqlite3_free(Error);
  throw std::runtime_error("Cannot interleave the database: " + Message);
}

// Version v belongs to product (v-1) % P + 1. Every (2 x Scale)-th item goes to product 1,
// round its 100 versions; the others go round the versions of the other products.
void Interleave(const std::string& Path, int Scale) {
  // At scale 1, P is 20, V 2000 and Step 2. Version 21 gets product 20 % 20 + 1 = 1. Item 3 has
  // (ID-1) % 2 = 0, so it gets version 1 + (1 % 100) x 20 = 21, in product 1. Item 2 gets version
  // 2, in product 2. Item SoftwareIDs then follow their versions.
  const std::string P = std::to_string(20 * Scale);
  const std::string V = std::to_string(2000 * Scale);
  const std::string Step = std::to_string(2 * Scale);
  sqlite3* DB = nullptr;
  sqlite3_open(Path.c_str(), &DB);
  try {
    // The indexes are dropped so the updates do not maintain them, and DataBaseIndexes recreates
    // them after COMMIT.
    Exec(DB,
         "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
         "DROP INDEX IF EXISTS ItemsOfVersion; DROP INDEX IF EXISTS VersionsOfSoftware;"
         "DROP INDEX IF EXISTS ItemRowsOfVersion;"
         "BEGIN;"
         "UPDATE versions SET SoftwareID=(ID-1)%" +
             P +
             "+1;"
             "UPDATE Items SET VersionID=CASE WHEN (ID-1)%" +
             Step + "=0 THEN 1+(((ID-1)/" + Step + ")%100)*" + P + " WHEN ((ID-1)%" + V + ")%" + P +
             "=0 THEN (ID-1)%" + V + "+2 ELSE (ID-1)%" + V +
             "+1 END;"
             "UPDATE Items SET SoftwareID=(VersionID-1)%" +
             P +
             "+1;"
             "COMMIT;" +
             DataBaseIndexes);
  } catch (...) {
    sqlite3_close(DB);
    throw;
  }
  sqlite3_close(DB);
}

}  // namespace

std::string InterleavedStore(int Scale) {
  const std::string Folder = BenchDataFolder() + "/interleaved-x" + std::to_string(Scale);
  const std::string Path = Folder + "/ordwell.db";
  if (std::filesystem::exists(Path)) return Folder;
  std::filesystem::create_directories(Folder);
  // Built under another name and renamed, so an interrupted run leaves no half database.
  const std::string Partial = Path + ".partial";
  std::filesystem::remove(Partial);
  std::fprintf(stderr, "generating %s (%d items)\n", Path.c_str(), 200000 * Scale);
  GenerateBenchDataBase(Partial, TBenchShape{20 * Scale, 100, 100});
  Interleave(Partial, Scale);
  std::filesystem::rename(Partial, Path);
  return Folder;
}
