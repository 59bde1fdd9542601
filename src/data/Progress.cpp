/*
 * Reads item counts from the Items table for progress views. Each function runs one grouped query
 * through RepositoryDataBase and folds its rows into a map or a 3 by 3 array. A group without rows
 * never appears, so callers get zero from the array's default or find no map key.
 */
#include "data/Progress.h"

#include <memory>

#include "data/Repository.h"

std::map<std::int32_t, TKTVersionCounts> GetVersionCounts(std::int32_t SoftwareID) {
  std::map<std::int32_t, TKTVersionCounts> Counts;
  std::unique_ptr<TSQLiteTable> Table = RepositoryDataBase().GetTable(FormatStatement(
      "SELECT VersionID, SUM(ItemType=0), SUM(ItemType=1), SUM(ItemType=2), SUM(Status=2), "
      "COUNT(*) FROM Items WHERE SoftwareID=%d GROUP BY VersionID",
      {SoftwareID}));
  for (; !Table->Eof(); Table->Next()) {
    // A comparison in SQLite is 1 or 0, so SUM(ItemType=0) counts the rows of type 0 in the
    // version. A version whose items have types 0, 0 and 2 gets Needs 2, Bugs 0 and Fixed 1.
    TKTVersionCounts& Version = Counts[ToInt32(Table->FieldAsInteger(0))];
    Version.Needs = ToInt32(Table->FieldAsInteger(1));
    Version.Bugs = ToInt32(Table->FieldAsInteger(2));
    Version.Fixed = ToInt32(Table->FieldAsInteger(3));
    Version.Finished = ToInt32(Table->FieldAsInteger(4));
    Version.All = ToInt32(Table->FieldAsInteger(5));
  }
  return Counts;
}

std::map<std::int32_t, std::int32_t> GetOpenItemCounts() {
  std::map<std::int32_t, std::int32_t> Counts;
  // The joins drop items whose version is missing or belongs to another software, and items whose
  // software is missing. Status 0 and 1 are counted.
  std::unique_ptr<TSQLiteTable> Table = RepositoryDataBase().GetTable(
      "SELECT Items.SoftwareID, COUNT(*) FROM Items JOIN versions ON versions.ID = "
      "Items.VersionID AND versions.SoftwareID = Items.SoftwareID JOIN software ON software.ID "
      "= Items.SoftwareID WHERE Items.Status IN (0,1) GROUP BY Items.SoftwareID");
  for (; !Table->Eof(); Table->Next())
    Counts[ToInt32(Table->FieldAsInteger(0))] = ToInt32(Table->FieldAsInteger(1));
  return Counts;
}

TKTItemCounts GetItemCounts(std::int32_t SoftwareID, std::int32_t VersionID) {
  TKTItemCounts Counts{};
  std::unique_ptr<TSQLiteTable> Table = RepositoryDataBase().GetTable(FormatStatement(
      "SELECT ItemType, Status, COUNT(*) FROM Items WHERE SoftwareID=%d and VersionID=%d "
      "GROUP BY ItemType, Status",
      {SoftwareID, VersionID}));
  for (; !Table->Eof(); Table->Next()) {
    const std::int64_t Type = Table->FieldAsInteger(0);
    const std::int64_t Status = Table->FieldAsInteger(1);
    // Rows written by other tools may hold ordinals the program does not know.
    if (Type < 0 || Type > 2 || Status < 0 || Status > 2) continue;
    // Type picks the row and Status the column, so type 2 with status 1 lands in Counts[2][1].
    Counts[Type][Status] = ToInt32(Table->FieldAsInteger(2));
  }
  return Counts;
}
