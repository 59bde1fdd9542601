/*
 * Counts items with grouped queries on the repository connection. GetVersionCounts and
 * GetOpenItemCounts leave the sums to SQL. GetItemCounts reads one row per stored (type, status)
 * pair and sorts it into a 3 by 3 array through CountedOrdinal and CountItem. Those two functions
 * decide which stored values count as which ordinal. Every count is narrowed with ToInt32 as it is
 * read.
 */
#include "data/records/Progress.h"

#include <cmath>
#include <memory>

#include "data/db/Connection.h"
#include "data/records/Repository.h"

std::map<std::int32_t, TKTVersionCounts> GetVersionCounts(std::int32_t SoftwareID) {
  std::map<std::int32_t, TKTVersionCounts> Counts;
  IKDbConnection& DataBase = RepositoryDataBase();
  DataBase.AddParamInt(":S", SoftwareID);
  std::unique_ptr<TKDbTable> Table = DataBase.GetTable(
      "SELECT VersionID, SUM(ItemType=0), SUM(ItemType=1), SUM(ItemType=2), SUM(Status=2), "
      "COUNT(*) FROM Items WHERE SoftwareID=:S GROUP BY VersionID");
  for (; !Table->Eof(); Table->Next()) {
    // operator[] makes a version's entry on its first row. GROUP BY gives each version exactly one
    // row.
    TKTVersionCounts& Version = Counts[ToInt32(Table->FieldAsInteger(0))];
    // The SUM columns map in order: type 0 to Needs, 1 to Bugs, 2 to Fixed, and status 2 to
    // Finished.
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
  // The joins keep only items whose version belongs to the same software and whose software row
  // exists. Status 0 and 1 are the open ones.
  std::unique_ptr<TKDbTable> Table = RepositoryDataBase().GetTable(
      "SELECT Items.SoftwareID, COUNT(*) FROM Items JOIN versions ON versions.ID = "
      "Items.VersionID AND versions.SoftwareID = Items.SoftwareID JOIN software ON software.ID "
      "= Items.SoftwareID WHERE Items.Status IN (0,1) GROUP BY Items.SoftwareID");
  for (; !Table->Eof(); Table->Next())
    Counts[ToInt32(Table->FieldAsInteger(0))] = ToInt32(Table->FieldAsInteger(1));
  return Counts;
}

TKTItemCounts GetItemCounts(std::int32_t SoftwareID, std::int32_t VersionID) {
  // The braces start every cell at zero, so a version without items returns all zeros.
  TKTItemCounts Counts{};
  IKDbConnection& DataBase = RepositoryDataBase();
  DataBase.AddParamInt(":S", SoftwareID);
  DataBase.AddParamInt(":V", VersionID);
  std::unique_ptr<TKDbTable> Table = DataBase.GetTable(
      "SELECT ItemType, Status, COUNT(*) FROM Items WHERE SoftwareID=:S and VersionID=:V "
      "GROUP BY ItemType, Status");
  // 1 and 1.0 are one group.
  for (; !Table->Eof(); Table->Next())
    CountItem(CountedOrdinal(*Table, 0), CountedOrdinal(*Table, 1), Counts,
              ToInt32(Table->FieldAsInteger(2)));
  return Counts;
}

std::optional<std::int64_t> CountedOrdinal(const TKDbTable& Table, int Column) {
  switch (Table.FieldType(Column)) {
    case TKDbType::dtInteger:
      return Table.FieldAsInteger(Column);
    case TKDbType::dtFloat: {
      // Whole values well inside the 64-bit range convert exactly; the ordinals are small.
      const double Value = Table.FieldAsDouble(Column);
      // Below 1e15 every whole number is held exactly by a double, so the cast cannot round. For
      // example, 2.0 gives 2, while 2.5 and 1e20 give none.
      if (std::trunc(Value) == Value && std::fabs(Value) < 1e15)
        return static_cast<std::int64_t>(Value);
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

void CountItem(std::optional<std::int64_t> Type, std::optional<std::int64_t> Status,
               TKTItemCounts& Counts, std::int32_t Count) {
  // Rows written by other tools may hold ordinals the program does not know.
  if (!Type || !Status || *Type < 0 || *Type > 2 || *Status < 0 || *Status > 2) return;
  // After the range check both indexes lie between 0 and 2. For example, type 1 and status 2 with
  // Count 4 add 4 to Counts[1][2].
  Counts[*Type][*Status] += Count;
}
