/*
 * Reads one version's item list, optionally limited to one item type. TKTItemColumns looks up the
 * index of each needed column once from a query's result, and Read turns the current row into a
 * TKTItemRow through those indexes. VisitItemList runs the query and hands each row to the
 * callback in the order the query returns them.
 */
#include "data/ItemRows.h"

#include <memory>

#include "data/Repository.h"

// Indexes are found by name, so the column order of "SELECT *" does not matter; Read must be given
// a table of the same query the indexes came from.
TKTItemColumns::TKTItemColumns(const TSQLiteTable& Table)
    : FSortDescription(Table.ColumnIndex("SortDescription")),
      FNotes(Table.ColumnIndex("Notes")),
      FCreatedTime(Table.ColumnIndex("CreatedTime")),
      FStatus(Table.ColumnIndex("Status")),
      FItemType(Table.ColumnIndex("ItemType")),
      FID(Table.ColumnIndex("ID")) {}

TKTItemRow TKTItemColumns::Read(const TSQLiteTable& Table) const {
  TKTItemRow Row;
  Row.SortDescription = Table.FieldAsView(FSortDescription);
  Row.Notes = Table.FieldAsView(FNotes);
  Row.CreatedTime = Table.FieldAsDouble(FCreatedTime);
  Row.Status = ToStatus(Table.FieldAsInteger(FStatus));
  Row.ItemType = ToItemType(Table.FieldAsInteger(FItemType));
  Row.ID = ToInt32(Table.FieldAsInteger(FID));
  return Row;
}

std::string ItemListStatement(std::int32_t SoftwareID, std::int32_t VersionID,
                              TKTItemType ItemType) {
  return ItemType == itAll
             ? FormatStatement("SELECT * FROM Items WHERE SoftwareID=%d and VersionID=%d",
                               {SoftwareID, VersionID})
             : FormatStatement(
                   "SELECT * FROM Items WHERE SoftwareID=%d and VersionID=%d and ItemType=%d",
                   {SoftwareID, VersionID, ItemType});
}

void VisitItemList(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType,
                   const std::function<void(const TKTItemRow&)>& Visit) {
  std::unique_ptr<TSQLiteTable> Table =
      RepositoryDataBase().GetTable(ItemListStatement(SoftwareID, VersionID, ItemType));
  // An empty result returns before the column lookup, so Visit is never called.
  if (Table->Eof()) return;
  const TKTItemColumns Columns(*Table);
  while (!Table->Eof()) {
    Visit(Columns.Read(*Table));
    Table->Next();
  }
}
