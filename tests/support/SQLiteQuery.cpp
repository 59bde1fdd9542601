/*
 * Reads a database file through short-lived read-only SQLite connections for test assertions.
 * EachRow opens the file, prepares one statement and hands each result row to a callback. The
 * public helpers build on it: one keeps the first value, one collects table names and one renders
 * rows as text. Connection and statement are held by unique_ptr with custom deleters, so both are
 * released on every return path.
 */
#include "support/SQLiteQuery.h"

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace {

struct TCloseDataBase {
  void operator()(sqlite3* DB) const { sqlite3_close(DB); }
};
struct TFinalize {
  void operator()(sqlite3_stmt* Statement) const { sqlite3_finalize(Statement); }
};

// Runs SQL on a read-only connection and hands each row to Row; false when the file could
// not be opened or the statement not prepared.
bool EachRow(const std::filesystem::path& DataBaseFile, const std::string& SQL,
             const std::function<void(sqlite3_stmt&)>& Row) {
  sqlite3* Opened = nullptr;
  // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is put under
  // TCloseDataBase before the result is checked.
  const int Result = sqlite3_open_v2(DataBaseFile.c_str(), &Opened, SQLITE_OPEN_READONLY, nullptr);
  const std::unique_ptr<sqlite3, TCloseDataBase> DB(Opened);
  if (Result != SQLITE_OK) return false;
  sqlite3_stmt* Prepared = nullptr;
  if (sqlite3_prepare_v2(DB.get(), SQL.c_str(), -1, &Prepared, nullptr) != SQLITE_OK) return false;
  const std::unique_ptr<sqlite3_stmt, TFinalize> Statement(Prepared);
  while (sqlite3_step(Statement.get()) == SQLITE_ROW) Row(*Statement);
  return true;
}

}  // namespace

std::int64_t QueryInt(const std::filesystem::path& DataBaseFile, const std::string& SQL) {
  std::int64_t Value = -1;
  bool First = true;
  EachRow(DataBaseFile, SQL, [&](sqlite3_stmt& Row) {
    // Only the first row's value is kept, though the other rows are still stepped through; with no
    // row, or when EachRow fails, Value stays -1.
    if (First) Value = sqlite3_column_int64(&Row, 0);
    First = false;
  });
  return Value;
}

std::int64_t CountRows(const std::filesystem::path& DataBaseFile, const std::string& Table) {
  return QueryInt(DataBaseFile, "SELECT count(*) FROM " + Table);
}

std::vector<std::string> TableNames(const std::filesystem::path& DataBaseFile) {
  std::vector<std::string> Names;
  EachRow(DataBaseFile, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name",
          [&](sqlite3_stmt& Row) {
            Names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(&Row, 0)));
          });
  return Names;
}

std::string DumpRows(const std::filesystem::path& DataBaseFile, const std::string& Table) {
  std::string Dump;
  const std::string SQL = "SELECT * FROM " + Table;
  const bool Read = EachRow(DataBaseFile, SQL, [&](sqlite3_stmt& Row) {
    for (int Column = 0; Column < sqlite3_column_count(&Row); ++Column) {
      const unsigned char* Text = sqlite3_column_text(&Row, Column);
      // Each value is written as its storage class number, a colon, its text and a bar, with empty
      // text for NULL; each row ends with a newline.
      Dump += std::to_string(sqlite3_column_type(&Row, Column)) + ":" +
              (Text != nullptr ? reinterpret_cast<const char*>(Text) : "") + "|";
    }
    Dump += "\n";
  });
  // A failed open or prepare yields a message naming the query, so a failure is not mistaken for
  // the empty dump of an empty table.
  return Read ? Dump : "(" + SQL + " failed)";
}
