#include "LargeDataBase.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "BenchDataBase.h"

std::string LargeDataBase() {
  const std::string Folder = BenchDataFolder();
  const std::string Path = Folder + "/reliability-large.db";
  if (std::filesystem::exists(Path)) return Path;
  // The generator's 20 x 100 x 100 database has the totals; its items are then moved so
  // that the export product and the long page have the sizes above. Items keep their IDs,
  // so each version's items stay in ascending ID order.
  const std::string Uniform = BenchDataBase(Folder, TBenchShape{20, 100, 100});
  const std::string Partial = Path + ".partial";
  std::filesystem::copy_file(Uniform, Partial, std::filesystem::copy_options::overwrite_existing);
  std::fprintf(stderr, "reshaping %s\n", Path.c_str());
  sqlite3* DB = nullptr;
  sqlite3_open(Partial.c_str(), &DB);
  const char* const Reshape =
      "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;"
      "UPDATE Items SET SoftwareID=1, VersionID=(ID-1)/1000+1 WHERE ID<=100000;"
      "UPDATE Items SET SoftwareID=2, VersionID=101 WHERE ID>100000 AND ID<=105000;"
      "UPDATE Items SET VersionID=102+(ID-105001)%1899 WHERE ID>105000;"
      "UPDATE Items SET SoftwareID=(VersionID-1)/100+1 WHERE ID>105000;"
      "COMMIT;";
  char* Error = nullptr;
  if (sqlite3_exec(DB, Reshape, nullptr, nullptr, &Error) != SQLITE_OK) {
    const std::string Message = Error ? Error : "unknown error";
    sqlite3_free(Error);
    sqlite3_close(DB);
    throw std::runtime_error("Cannot reshape the large database: " + Message);
  }
  sqlite3_close(DB);
  std::filesystem::rename(Partial, Path);
  return Path;
}
