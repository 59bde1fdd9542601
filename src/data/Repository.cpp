/*
 * Helpers the repositories share: reaching the open database, putting numbers into SQL text, and
 * guarding new row IDs.
 */
#include "data/Repository.h"

#include <climits>
#include <stdexcept>

#include "data/DataBase.h"

TSQLiteDatabase& RepositoryDataBase() {
  if (!GlobalDataBase) throw std::logic_error("The database is not open");
  return *GlobalDataBase;
}

std::string FormatStatement(const char* Pattern, std::initializer_list<std::int32_t> Numbers) {
  std::string Result;
  const std::int32_t* Next = Numbers.begin();
  for (const char* Char = Pattern; *Char != '\0'; ++Char) {
    // Each %d takes the next number in order; once the numbers run out, a %d stays as written.
    // "ID=%d" with {7} gives "ID=7".
    if (Char[0] == '%' && Char[1] == 'd' && Next != Numbers.end()) {
      Result += std::to_string(*Next++);
      ++Char;
    } else {
      Result += *Char;
    }
  }
  return Result;
}

void CheckInsertedID(TSQLiteDatabase& DataBase, const char* Table) {
  const sqlite3_int64 ID = sqlite3_last_insert_rowid(DataBase.Handle());
  // Row IDs must fit int32. A row that got a larger rowid is deleted again before raising.
  if (ID <= INT32_MAX) return;
  DataBase.ExecSQL(std::string("DELETE FROM ") + Table + " WHERE ID=" + std::to_string(ID));
  throw ESQLiteException(std::string("The table ") + Table +
                             " has no IDs left that Ordwell can use: the new row would get ID " +
                             std::to_string(ID) + ". Nothing was added.",
                         SQLITE_FULL);
}
