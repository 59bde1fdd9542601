/*
 * Shared helpers of the repositories: the single connection they all use, statement text with
 * numbers put in, and checks that throw EKDbException around a write.
 */
#include "data/records/Repository.h"

#include <cassert>
#include <climits>
#include <cstring>
#include <stdexcept>

#include "data/db/DbError.h"
#include "data/db/GlobalDataBase.h"

IKDbConnection& RepositoryDataBase() {
  // Every repository call goes through here, so using the database before it is open throws
  // instead of dereferencing null.
  if (!GlobalDataBase) throw std::logic_error("The database is not open");
  return *GlobalDataBase;
}

std::string FormatStatement(const char* Pattern, std::initializer_list<std::int32_t> Numbers) {
  // One number for each %d: a statement never goes out with a number missing.
  assert([&] {
    std::size_t Places = 0;
    for (const char* At = std::strstr(Pattern, "%d"); At != nullptr; At = std::strstr(At + 2, "%d"))
      ++Places;
    return Places == Numbers.size();
  }());
  std::string Result;
  const std::int32_t* Next = Numbers.begin();
  for (const char* Char = Pattern; *Char != '\0'; ++Char) {
    // Checking Next against end leaves any extra %d in the text as it is instead of reading past
    // the list. For example, ("ID=%d and S=%d", {4, 9}) gives "ID=4 and S=9".
    if (Char[0] == '%' && Char[1] == 'd' && Next != Numbers.end()) {
      Result += std::to_string(*Next++);
      ++Char;
    } else {
      Result += *Char;
    }
  }
  return Result;
}

void CheckInsertedID(IKDbConnection& DataBase, const char* Table) {
  const std::int64_t ID = DataBase.LastInsertID();
  // IDs up to INT32_MAX fit the program's 32-bit IDs. A larger ID makes the just-inserted row be
  // deleted again before the throw, so the failed write adds nothing.
  if (ID <= INT32_MAX) return;
  DataBase.AddParamInt(":ID", ID);
  DataBase.ExecSQL(std::string("DELETE FROM ") + Table + " WHERE ID=:ID");
  throw EKDbException(std::string("The table ") + Table +
                          " has no IDs left that Ordwell can use: the new row would get ID " +
                          std::to_string(ID) + ". Nothing was added.",
                      dcFull);
}

void CheckOwnerExists(IKDbConnection& DataBase, const std::string& CountSQL,
                      const std::string& Message) {
  // Any count other than "0" passes, so the check only asks that at least one owner row exists.
  if (DataBase.GetTableString(CountSQL) != "0") return;
  throw EKDbException(Message, dcConstraint);
}

void CheckSoftwareExists(IKDbConnection& DataBase, std::int32_t SoftwareID, const char* Row) {
  // :ID is bound just before CheckOwnerExists runs the count that uses it.
  DataBase.AddParamInt(":ID", SoftwareID);
  CheckOwnerExists(DataBase, "SELECT COUNT(*) FROM Software WHERE ID=:ID",
                   "There is no software with ID " + std::to_string(SoftwareID) +
                       " (it may have been deleted): the " + Row + " was not added.");
}
