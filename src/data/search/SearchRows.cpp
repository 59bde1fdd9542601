/*
 * Reads the search's products, versions and items through the caller's connection. The caller's
 * Tail and any parameters it bound are appended to a fixed column list. The module also splits a
 * row's two texts into folded words, which are kept apart for the index.
 */
#include "data/search/SearchRows.h"

#include "data/records/Repository.h"

void ReadSearchSoftwares(IKDbConnection& DataBase, const std::string& Tail, TKTSoftwares& Rows) {
  // The Field indexes below follow this column order; a column added to the select must be read at
  // its own index.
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

void VisitSearchItems(IKDbConnection& DataBase, const std::string& Tail,
                      const std::function<void(const TKTSearchItem&)>& Visit) {
  // One Row is reused for every row, so Visit sees each value only during its call. A caller that
  // keeps rows must copy them, as ReadSearchItems does.
  TKTSearchItem Row;
  auto Table = DataBase.GetTable(
      "SELECT ID, SoftwareID, VersionID, SortDescription, Notes, ItemType, Status FROM Items" +
      Tail);
  for (; !Table->Eof(); Table->Next()) {
    Row.Item.ID = ToInt32(Table->FieldAsInteger(0));
    Row.SoftwareID = ToInt32(Table->FieldAsInteger(1));
    Row.VersionID = ToInt32(Table->FieldAsInteger(2));
    Row.Item.SortDescription = Table->FieldAsString(3);
    Row.Item.Notes = Table->FieldAsString(4);
    Row.Item.ItemType = ToItemType(Table->FieldAsInteger(5));
    Row.Item.Status = ToStatus(Table->FieldAsInteger(6));
    Visit(Row);
  }
}

void ReadSearchItems(IKDbConnection& DataBase, const std::string& Tail,
                     std::vector<TKTSearchItem>& Rows) {
  VisitSearchItems(DataBase, Tail, [&Rows](const TKTSearchItem& Row) { Rows.push_back(Row); });
}

// The two texts are split separately, so a phrase never runs from the end of the first text into
// the second.
TKTSearchRowWords SearchRowWords(TKTSearchTexts Texts) {
  TKTSearchRowWords Words;
  ForEachSearchWord(Texts.first, [&Words](std::string_view Word, std::size_t, std::size_t) {
    Words.First.emplace_back(Word);
  });
  ForEachSearchWord(Texts.second, [&Words](std::string_view Word, std::size_t, std::size_t) {
    Words.Second.emplace_back(Word);
  });
  return Words;
}
