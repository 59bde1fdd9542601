#include "data/search/SearchRows.h"

#include "data/records/Repository.h"

void ReadSearchSoftwares(IKDbConnection& DataBase, const std::string& Tail, TKTSoftwares& Rows) {
  auto Table = DataBase.GetTable("SELECT ID, SoftwareName, Notes, Status FROM software" + Tail);
  for (; !Table->Eof(); Table->Next()) {
    TKTSoftware& Software = Rows.emplace_back();
    Software.ID = ToInt32(Table->FieldAsInteger(0));
    Software.SoftwareName = Table->FieldAsString(1);
    Software.Notes = Table->FieldAsString(2);
    Software.Status = ToStatus(Table->FieldAsInteger(3));
  }
}

void ReadSearchVersions(IKDbConnection& DataBase, const std::string& Tail,
                        std::vector<TKTSearchVersion>& Rows) {
  auto Table = DataBase.GetTable(
      "SELECT ID, SoftwareID, VersionString, VersionName, Status FROM versions" + Tail);
  for (; !Table->Eof(); Table->Next()) {
    TKTSearchVersion& Row = Rows.emplace_back();
    Row.Version.ID = ToInt32(Table->FieldAsInteger(0));
    Row.SoftwareID = ToInt32(Table->FieldAsInteger(1));
    Row.Version.VersionString = Table->FieldAsString(2);
    Row.Version.VersionName = Table->FieldAsString(3);
    Row.Version.Status = ToStatus(Table->FieldAsInteger(4));
  }
}

void ReadSearchItems(IKDbConnection& DataBase, const std::string& Tail,
                     std::vector<TKTSearchItem>& Rows) {
  auto Table = DataBase.GetTable(
      "SELECT ID, SoftwareID, VersionID, SortDescription, Notes, ItemType, Status FROM Items" +
      Tail);
  for (; !Table->Eof(); Table->Next()) {
    TKTSearchItem& Row = Rows.emplace_back();
    Row.Item.ID = ToInt32(Table->FieldAsInteger(0));
    Row.SoftwareID = ToInt32(Table->FieldAsInteger(1));
    Row.VersionID = ToInt32(Table->FieldAsInteger(2));
    Row.Item.SortDescription = Table->FieldAsString(3);
    Row.Item.Notes = Table->FieldAsString(4);
    Row.Item.ItemType = ToItemType(Table->FieldAsInteger(5));
    Row.Item.Status = ToStatus(Table->FieldAsInteger(6));
  }
}

void RankSearchWords(TKTSearchSnapshot& Snapshot) {
  Snapshot.WordRank.resize(Snapshot.WordOrder.size());
  for (std::uint32_t Rank = 0; Rank < Snapshot.WordOrder.size(); ++Rank)
    Snapshot.WordRank[Snapshot.WordOrder[Rank]] = Rank;
}
