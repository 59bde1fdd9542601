/*
 * Reads rows of Items without copying their texts. TKTItemColumns looks up the column indexes once
 * per statement, and Read builds a TKTItemRow of views into the current row, counting it when
 * asked. VisitRows walks the table and hands each row to the callback. VisitItemList and
 * VisitAllItems differ only in the type filter and the counting.
 */
#include "data/records/ItemRows.h"

#include <memory>

#include "data/records/Repository.h"

TKTItemColumns::TKTItemColumns(const TKDbTable& Table)
    : FSortDescription(Table.ColumnIndex("SortDescription")),
      FNotes(Table.ColumnIndex("Notes")),
      FCreatedTime(Table.ColumnIndex("CreatedTime")),
      FStatus(Table.ColumnIndex("Status")),
      FItemType(Table.ColumnIndex("ItemType")),
      FID(Table.ColumnIndex("ID")) {}

TKTItemRow TKTItemColumns::Read(const TKDbTable& Table, TKTItemCounts* Counts) const {
  TKTItemRow Row;
  Row.SortDescription = Table.FieldAsView(FSortDescription);
  Row.Notes = Table.FieldAsView(FNotes);
  Row.CreatedTime = Table.FieldAsDouble(FCreatedTime);
  Row.Status = ToStatus(Table.FieldAsInteger(FStatus));
  Row.ItemType = ToItemType(Table.FieldAsInteger(FItemType));
  Row.ID = ToInt32(Table.FieldAsInteger(FID));
  // The counts come from the columns through CountedOrdinal, not from Row's converted Status and
  // ItemType.
  if (Counts) CountItem(CountedOrdinal(Table, FItemType), CountedOrdinal(Table, FStatus), *Counts);
  return Row;
}

std::string ItemListStatement(std::int32_t SoftwareID, std::int32_t VersionID,
                              TKTItemType ItemType) {
  // The IDs are formatted into the text; itAll drops the ItemType condition.
  return ItemType == itAll
             ? FormatStatement("SELECT * FROM Items WHERE SoftwareID=%d and VersionID=%d",
                               {SoftwareID, VersionID})
             : FormatStatement(
                   "SELECT * FROM Items WHERE SoftwareID=%d and VersionID=%d and ItemType=%d",
                   {SoftwareID, VersionID, ItemType});
}

namespace {

// The loop of VisitItemList; each row is also counted into Counts when there is one.
void VisitRows(const std::string& Statement, const std::function<void(const TKTItemRow&)>& Visit,
               TKTItemCounts* Counts) {
  std::unique_ptr<TKDbTable> Table = RepositoryDataBase().GetTable(Statement);
  // An empty result returns before TKTItemColumns is built, so no column is looked up.
  if (Table->Eof()) return;
  const TKTItemColumns Columns(*Table);
  while (!Table->Eof()) {
    // The row's views end at Next, so Visit must copy whatever it keeps.
    Visit(Columns.Read(*Table, Counts));
    Table->Next();
  }
}

}  // namespace

void VisitItemList(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType,
                   const std::function<void(const TKTItemRow&)>& Visit) {
  VisitRows(ItemListStatement(SoftwareID, VersionID, ItemType), Visit, nullptr);
}

TKTItemCounts VisitAllItems(std::int32_t SoftwareID, std::int32_t VersionID,
                            const std::function<void(const TKTItemRow&)>& Visit) {
  TKTItemCounts Counts{};
  VisitRows(ItemListStatement(SoftwareID, VersionID, itAll), Visit, &Counts);
  return Counts;
}
