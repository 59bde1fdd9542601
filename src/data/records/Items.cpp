/*
 * Keeps the rows of the Items table. Each write of TKCItems runs inside RunWrite with FLastError,
 * which returns 0 or a failure's code and leaves the message there, as ItemsBulk.h describes for
 * the repositories' writes. The free Write*, DeleteItemRow and CheckVersionOfSoftware functions
 * spell each single-row statement once, so ItemsBulk can run the same statements inside its own
 * transaction. Parameters are bound on the shared connection with AddParam* just before the
 * statement that uses them. Reads copy each row with CopyItem. ExportItems streams one version's
 * items into report markup, grouped by type.
 */
#include "data/records/Items.h"

#include <memory>
#include <optional>
#include <utility>

#include "data/records/ItemRows.h"
#include "data/records/Progress.h"
#include "data/records/ReportHtml.h"
#include "data/records/Repository.h"

namespace {

// Copies ID, notes, short text, type, status and creation time from a read row into Item.
// GetItemList and GetItem both fill items through this one function, so they fill them alike.
void CopyItem(const TKTItemRow& Row, TKTItem& Item) {
  Item.ID = Row.ID;
  Item.Notes = Row.Notes;
  Item.SortDescription = Row.SortDescription;
  Item.ItemType = Row.ItemType;
  Item.CreatedTime = Row.CreatedTime;
  Item.Status = Row.Status;
}

}  // namespace

// Rewrites the editable columns of row ID, leaving the row's software, version and CreatedTime as
// they were. The row is chosen by the ID argument, not by Item.ID. An ID with no row changes
// nothing and is no failure.
std::int32_t TKCItems::UpdateItem(std::int32_t ID, const TKTItem& Item) {
  return RunWrite(FLastError, [&] {
    IKDbConnection& DataBase = RepositoryDataBase();
    DataBase.AddParamText(":SD", Item.SortDescription);
    DataBase.AddParamText(":N", Item.Notes);
    DataBase.AddParamInt(":IT", Item.ItemType);
    DataBase.AddParamInt(":ST", Item.Status);
    DataBase.AddParamInt(":D", ID);
    DataBase.ExecSQL(
        "UPDATE Items SET SortDescription=:SD,Notes=:N,ItemType=:IT,Status=:ST WHERE ID=:D;");
  });
}

void WriteItemStatus(IKDbConnection& DataBase, std::int32_t ID, TKTStatus Status) {
  DataBase.AddParamInt(":ST", Status);
  DataBase.AddParamInt(":D", ID);
  DataBase.ExecSQL("UPDATE Items SET Status=:ST  WHERE ID=:D;");
}

void WriteItemType(IKDbConnection& DataBase, std::int32_t ID, TKTItemType ItemType) {
  DataBase.AddParamInt(":IT", ItemType);
  DataBase.AddParamInt(":D", ID);
  DataBase.ExecSQL("UPDATE Items SET ItemType=:IT WHERE ID=:D;");
}

void WriteItemVersion(IKDbConnection& DataBase, std::int32_t SoftwareID, std::int32_t ID,
                      std::int32_t VersionID) {
  DataBase.AddParamInt(":VI", VersionID);
  DataBase.AddParamInt(":D", ID);
  DataBase.AddParamInt(":SI", SoftwareID);
  DataBase.ExecSQL("UPDATE Items SET VersionID=:VI WHERE ID=:D and SoftwareID=:SI;");
}

void DeleteItemRow(IKDbConnection& DataBase, std::int32_t ID) {
  // The ID is put into the statement text instead of being bound as a parameter. An ID that
  // matches no row deletes nothing.
  DataBase.ExecSQL(FormatStatement("DELETE FROM Items WHERE ID=%d", {ID}));
}

void CheckVersionOfSoftware(IKDbConnection& DataBase, std::int32_t SoftwareID,
                            std::int32_t VersionID, const std::string& NotDone) {
  // Passes when the count of Versions rows with both IDs is not "0". For example, version 7 with
  // software 3 is refused when version 7 belongs to software 4.
  CheckOwnerExists(DataBase,
                   FormatStatement("SELECT COUNT(*) FROM Versions WHERE ID=%d and SoftwareID=%d",
                                   {VersionID, SoftwareID}),
                   "The software has no version with ID " + std::to_string(VersionID) +
                       " (it may have been deleted): " + NotDone);
}

// The single-row writes wrap the same statements the bulk functions use, so one item and many
// items are changed by identical SQL.
std::int32_t TKCItems::DeleteItem(std::int32_t ID) {
  return RunWrite(FLastError, [&] { DeleteItemRow(RepositoryDataBase(), ID); });
}

std::int32_t TKCItems::SetItemStatus(std::int32_t ID, TKTStatus Status) {
  return RunWrite(FLastError, [&] { WriteItemStatus(RepositoryDataBase(), ID, Status); });
}

std::int32_t TKCItems::SetItemType(std::int32_t ID, TKTItemType ItemType) {
  return RunWrite(FLastError, [&] { WriteItemType(RepositoryDataBase(), ID, ItemType); });
}

std::int32_t TKCItems::InsertItem(std::int32_t SoftwareID, std::int32_t VersionID,
                                  const TKTItem& Item) {
  return RunWrite(FLastError, [&] {
    IKDbConnection& DataBase = RepositoryDataBase();
    // The software is checked before its version, so a deleted software gets its own message
    // rather than the version's.
    CheckSoftwareExists(DataBase, SoftwareID, "item");
    CheckVersionOfSoftware(DataBase, SoftwareID, VersionID, "the item was not added.");
    DataBase.AddParamInt(":SI", SoftwareID);
    DataBase.AddParamInt(":VI", VersionID);
    DataBase.AddParamText(":SD", Item.SortDescription);
    DataBase.AddParamText(":N", Item.Notes);
    DataBase.AddParamInt(":IT", Item.ItemType);
    DataBase.AddParamInt(":ST", Item.Status);
    // CreatedTime is taken from Item and bound as a float, not set here.
    DataBase.AddParamFloat(":CT", Item.CreatedTime);
    DataBase.ExecSQL(
        "INSERT INTO "
        "Items(SoftwareID,VersionID,SortDescription,Notes,ItemType,Status,CreatedTime) "
        "VALUES(:SI,:VI,:SD,:N,:IT,:ST,:CT);");
    // When the new row's ID would not fit 32 bits, CheckInsertedID deletes the row again and
    // throws, so the insert fails as a whole.
    CheckInsertedID(DataBase, "Items");
  });
}

std::int32_t TKCItems::GetItemList(std::int32_t SoftwareID, std::int32_t VersionID,
                                   TKTItemType ItemType, TKTItems& Items) {
  // Clearing first makes Items hold exactly the rows VisitItemList reports, in its order.
  // emplace_back adds a default item for CopyItem to fill.
  Items.clear();
  VisitItemList(SoftwareID, VersionID, ItemType,
                [&Items](const TKTItemRow& Row) { CopyItem(Row, Items.emplace_back()); });
  return 0;
}

void TKCItems::GetItem(std::int32_t ID, TKTItem& Item) {
  std::unique_ptr<TKDbTable> Table =
      RepositoryDataBase().GetTable(FormatStatement("SELECT * FROM Items WHERE ID=%d", {ID}));
  CopyItem(TKTItemColumns(*Table).Read(*Table), Item);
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
  // The need group is opened before the query runs, so need items can go straight into the
  // stream's buffer as they are read.
  Stream->WriteTextToStream(ItemGroupOpening(itNeed));
  std::unique_ptr<TKDbTable> Table =
      RepositoryDataBase().GetTable(ItemListStatement(SoftwareID, VersionID, itAll));
  // Column indexes are looked up once, and only when there is at least one row.
  if (!Table->Eof()) {
    const int SortDescription = Table->ColumnIndex("SortDescription");
    const int Notes = Table->ColumnIndex("Notes");
    const int Type = Table->ColumnIndex("ItemType");
    for (; !Table->Eof(); Table->Next()) {
      // A group holds what "ItemType=N" finds.
      const std::optional<std::int64_t> Group = CountedOrdinal(*Table, Type);
      // A type stored as NULL, as text or as a non-whole REAL belongs to no group and is skipped.
      if (!Group) continue;
      std::string* Out = nullptr;
      switch (*Group) {
        case itNeed:
          // Needs go into the stream's own buffer. Fixed items and bugs wait in local strings
          // until their groups are written.
          Out = &Stream->Buffer();
          break;
        case itFixed:
          Out = &Fixed;
          break;
        case itBug:
          Out = &Bugs;
          break;
        default:
          // Any other ordinal, including itAll or a number the program does not know, is left out
          // of the report.
          continue;
      }
      AppendItemHtml(*Out, Table->FieldAsView(SortDescription), Table->FieldAsView(Notes));
      // Written is called after every item. With a file, the stream's buffer is passed on once it
      // reaches a piece, even while the items go to the local buffers.
      Stream->Written();
    }
  }
  // Closes the need group, which is written even when it holds no items.
  Stream->WriteTextToStream(ItemGroupClosing);
  // Fixed and bug groups follow in that order, each opened and closed even when empty. For
  // example, a version with one bug gives an empty Fixed list, then a bug list of one item.
  for (const auto& [Group, Markup] : {std::pair{itFixed, &Fixed}, std::pair{itBug, &Bugs}}) {
    Stream->WriteTextToStream(ItemGroupOpening(Group));
    Stream->WriteTextToStream(*Markup);
    Stream->WriteTextToStream(ItemGroupClosing);
  }
  return erDone;
}
