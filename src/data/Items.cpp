/*
 * Reads and writes rows of the Items table for TKCItems, and writes one version's items as report
 * markup. Each writer runs its statement inside RunWrite with FLastError, binding named parameters
 * on the shared repository database just before ExecSQL. The readers map columns by name once per
 * query with TItemColumns. ExportItems reads a version's rows once and emits three groups in a
 * fixed order: new functions, fixed items, bugs.
 */
#include "data/Items.h"

#include <memory>
#include <utility>

#include "data/ReportHtml.h"
#include "data/Repository.h"

namespace {

// Column indexes of an Items result, looked up once by name and then applied row by row; unlike
// TKTItemColumns it copies the texts into strings and fills a TKTItem in place.
struct TItemColumns {
  explicit TItemColumns(const TSQLiteTable& Table)
      : SortDescription(Table.ColumnIndex("SortDescription")),
        Notes(Table.ColumnIndex("Notes")),
        CreatedTime(Table.ColumnIndex("CreatedTime")),
        Status(Table.ColumnIndex("Status")),
        ItemType(Table.ColumnIndex("ItemType")),
        ID(Table.ColumnIndex("ID")) {}

  void Read(const TSQLiteTable& Table, TKTItem& Item) const {
    Item.SortDescription = Table.FieldAsString(SortDescription);
    Item.Notes = Table.FieldAsString(Notes);
    Item.CreatedTime = Table.FieldAsDouble(CreatedTime);
    Item.Status = ToStatus(Table.FieldAsInteger(Status));
    Item.ItemType = ToItemType(Table.FieldAsInteger(ItemType));
    Item.ID = ToInt32(Table.FieldAsInteger(ID));
  }

  int SortDescription, Notes, CreatedTime, Status, ItemType, ID;
};

}  // namespace

// Sets the four editable columns together; SoftwareID, VersionID and CreatedTime keep their
// values, and an ID that matches no row changes nothing.
std::int32_t TKCItems::UpdateItem(std::int32_t ID, const TKTItem& Item) {
  return RunWrite(FLastError, [&] {
    TSQLiteDatabase& DataBase = RepositoryDataBase();
    DataBase.AddParamText(":SD", Item.SortDescription);
    DataBase.AddParamText(":N", Item.Notes);
    DataBase.AddParamInt(":IT", Item.ItemType);
    DataBase.AddParamInt(":ST", Item.Status);
    DataBase.AddParamInt(":D", ID);
    DataBase.ExecSQL(
        "UPDATE Items SET SortDescription=:SD,Notes=:N,ItemType=:IT,Status=:ST WHERE ID=:D;");
  });
}

// Deletes the one item row by its ID; the result is whatever RunWrite makes of the lambda's
// outcome, as for every writer here.
std::int32_t TKCItems::DeleteItem(std::int32_t ID) {
  return RunWrite(FLastError, [&] {
    RepositoryDataBase().ExecSQL(FormatStatement("DELETE FROM Items WHERE ID=%d", {ID}));
  });
}

std::int32_t TKCItems::SetItemStatus(std::int32_t ID, TKTStatus Status) {
  return RunWrite(FLastError, [&] {
    TSQLiteDatabase& DataBase = RepositoryDataBase();
    DataBase.AddParamInt(":ST", Status);
    DataBase.AddParamInt(":D", ID);
    DataBase.ExecSQL("UPDATE Items SET Status=:ST  WHERE ID=:D;");
  });
}

std::int32_t TKCItems::SetItemType(std::int32_t ID, TKTItemType ItemType) {
  return RunWrite(FLastError, [&] {
    TSQLiteDatabase& DataBase = RepositoryDataBase();
    DataBase.AddParamInt(":IT", ItemType);
    DataBase.AddParamInt(":D", ID);
    DataBase.ExecSQL("UPDATE Items SET ItemType=:IT WHERE ID=:D;");
  });
}

// Both owner checks run before the insert, so an item is never added under a deleted software; the
// version check counts rows matching both IDs, so a version of another software fails as well.
// CheckInsertedID runs last, after the new row exists.
std::int32_t TKCItems::InsertItem(std::int32_t SoftwareID, std::int32_t VersionID,
                                  const TKTItem& Item) {
  return RunWrite(FLastError, [&] {
    TSQLiteDatabase& DataBase = RepositoryDataBase();
    CheckSoftwareExists(DataBase, SoftwareID, "item");
    CheckOwnerExists(DataBase,
                     FormatStatement("SELECT COUNT(*) FROM Versions WHERE ID=%d and SoftwareID=%d",
                                     {VersionID, SoftwareID}),
                     "The software has no version with ID " + std::to_string(VersionID) +
                         " (it may have been deleted): the item was not added.");
    DataBase.AddParamInt(":SI", SoftwareID);
    DataBase.AddParamInt(":VI", VersionID);
    DataBase.AddParamText(":SD", Item.SortDescription);
    DataBase.AddParamText(":N", Item.Notes);
    DataBase.AddParamInt(":IT", Item.ItemType);
    DataBase.AddParamInt(":ST", Item.Status);
    DataBase.AddParamFloat(":CT", Item.CreatedTime);
    DataBase.ExecSQL(
        "INSERT INTO "
        "Items(SoftwareID,VersionID,SortDescription,Notes,ItemType,Status,CreatedTime) "
        "VALUES(:SI,:VI,:SD,:N,:IT,:ST,:CT);");
    CheckInsertedID(DataBase, "Items");
  });
}

namespace {

std::string ItemListStatement(std::int32_t SoftwareID, std::int32_t VersionID,
                              TKTItemType ItemType) {
  return ItemType == itAll
             ? FormatStatement("SELECT * FROM Items WHERE SoftwareID=%d and VersionID=%d",
                               {SoftwareID, VersionID})
             : FormatStatement(
                   "SELECT * FROM Items WHERE SoftwareID=%d and VersionID=%d and ItemType=%d",
                   {SoftwareID, VersionID, ItemType});
}

}  // namespace

std::int32_t TKCItems::GetItemList(std::int32_t SoftwareID, std::int32_t VersionID,
                                   TKTItemType ItemType, TKTItems& Items) {
  Items.clear();
  std::unique_ptr<TSQLiteTable> Table =
      RepositoryDataBase().GetTable(ItemListStatement(SoftwareID, VersionID, ItemType));
  // Returns 0 whether or not rows were found; with none, Items stays empty.
  if (Table->Eof()) return 0;
  const TItemColumns Columns(*Table);
  while (!Table->Eof()) {
    // Each row gets a default TKTItem appended to the list, which Read then fills in place.
    Columns.Read(*Table, Items.emplace_back());
    Table->Next();
  }
  return 0;
}

// Fills Item from the first row the query returns.
void TKCItems::GetItem(std::int32_t ID, TKTItem& Item) {
  std::unique_ptr<TSQLiteTable> Table =
      RepositoryDataBase().GetTable(FormatStatement("SELECT * FROM Items WHERE ID=%d", {ID}));
  TItemColumns(*Table).Read(*Table, Item);
}

std::int32_t TKCItems::ExportItems(std::int32_t SoftwareID, std::int32_t VersionID,
                                   TKCReportStream* Stream) {
  // As ExportVersions does, rather than fail on no stream.
  if (Stream == nullptr) return erNoStream;
  // The version's rows are read once, in the order of its list: new functions go out at
  // once, fixed items and bugs wait in buffers of their own for their groups. The texts go
  // from SQLite's buffers straight into the markup.
  std::string Fixed;
  std::string Bugs;
  // The first group is opened before any row is read, because its items go straight into the
  // stream's buffer as they are met.
  Stream->WriteTextToStream(ItemGroupOpening(itNeed));
  std::unique_ptr<TSQLiteTable> Table =
      RepositoryDataBase().GetTable(ItemListStatement(SoftwareID, VersionID, itAll));
  if (!Table->Eof()) {
    const int SortDescription = Table->ColumnIndex("SortDescription");
    const int Notes = Table->ColumnIndex("Notes");
    const int Type = Table->ColumnIndex("ItemType");
    for (; !Table->Eof(); Table->Next()) {
      // A group holds what "ItemType=N" finds: only a value stored as that integer.
      if (Table->FieldType(Type) != SQLITE_INTEGER) continue;
      std::string* Out = nullptr;
      // Only 0-based item types of the three export groups get a target; rows of any other type
      // leave through the default branch.
      switch (Table->FieldAsInteger(Type)) {
        case itNeed:
          Out = &Stream->Buffer();
          break;
        case itFixed:
          Out = &Fixed;
          break;
        case itBug:
          Out = &Bugs;
          break;
        default:
          // This continue belongs to the for loop, not the switch, so such a row also skips
          // Written.
          continue;
      }
      // Appends straight into the target string; for a new function that is the stream's own
      // buffer, and Written then tells the stream that text was added.
      AppendItemHtml(*Out, Table->FieldAsView(SortDescription), Table->FieldAsView(Notes));
      Stream->Written();
    }
  }
  // The first group is closed even when the version has no rows, so the output always holds all
  // three groups, each possibly empty.
  Stream->WriteTextToStream(ItemGroupClosing);
  // Fixed items come before bugs, each group wrapped like the first.
  for (const auto& [Group, Markup] : {std::pair{itFixed, &Fixed}, std::pair{itBug, &Bugs}}) {
    Stream->WriteTextToStream(ItemGroupOpening(Group));
    Stream->WriteTextToStream(*Markup);
    Stream->WriteTextToStream(ItemGroupClosing);
  }
  // erDone on every path but the missing stream.
  return erDone;
}
