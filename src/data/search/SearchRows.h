// The rows the search reads, their two searched texts and their place in their list's order;
// and the one way a row's texts become a document of the index, for a build and an update.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "data/search/SearchSnapshot.h"
#include "data/search/SearchText.h"

// Each reads the rows of its table the statement's Tail (" WHERE ...", " ORDER BY ...")
// selects, added at the end of Rows.
void ReadSearchSoftwares(IKDbConnection& DataBase, const std::string& Tail, TKTSoftwares& Rows);
void ReadSearchVersions(IKDbConnection& DataBase, const std::string& Tail,
                        std::vector<TKTSearchVersion>& Rows);
void ReadSearchItems(IKDbConnection& DataBase, const std::string& Tail,
                     std::vector<TKTSearchItem>& Rows);
// Calls Visit(const TKTSearchItem&) for each row in turn, keeping none.
void VisitSearchItems(IKDbConnection& DataBase, const std::string& Tail,
                      const std::function<void(const TKTSearchItem&)>& Visit);

inline std::int32_t SearchRowID(const TKTSoftware& Row) {
  return Row.ID;
}
inline std::int32_t SearchRowID(const TKTSearchVersion& Row) {
  return Row.Version.ID;
}
inline std::int32_t SearchRowID(const TKTSearchItem& Row) {
  return Row.Item.ID;
}

inline TKTSearchKey SearchRowKey(const TKTSoftware& Row) {
  return {Row.ID, 0, 0};
}
inline TKTSearchKey SearchRowKey(const TKTSearchVersion& Row) {
  return {Row.SoftwareID, Row.Version.ID, 0};
}
inline TKTSearchKey SearchRowKey(const TKTSearchItem& Row) {
  return {Row.SoftwareID, Row.VersionID, Row.Item.ID};
}

using TKTSearchTexts = std::pair<std::string_view, std::string_view>;

inline TKTSearchTexts SearchRowTexts(const TKTSoftware& Row) {
  return {Row.SoftwareName, Row.Notes};
}
inline TKTSearchTexts SearchRowTexts(const TKTSearchVersion& Row) {
  return {Row.Version.VersionString, Row.Version.VersionName};
}
inline TKTSearchTexts SearchRowTexts(const TKTSearchItem& Row) {
  return {Row.Item.SortDescription, Row.Item.Notes};
}

// The folded words of Texts.
TKTSearchRowWords SearchRowWords(TKTSearchTexts Texts);

// Reads the rows of IDs (ascending) with Read, a few hundred to a statement.
template <typename TRow, typename TRead>
std::vector<TRow> ReadSearchRowsByID(IKDbConnection& DataBase, const std::vector<std::int64_t>& IDs,
                                     TRead Read) {
  constexpr std::size_t Chunk = 500;
  std::vector<TRow> Rows;
  for (std::size_t Begin = 0; Begin < IDs.size(); Begin += Chunk) {
    // The IDs are parameters :I0, :I1...
    std::string Tail = " WHERE ID IN (";
    for (std::size_t At = Begin; At < std::min(IDs.size(), Begin + Chunk); ++At) {
      const std::string Name = ":I" + std::to_string(At - Begin);
      if (At > Begin) Tail += ',';
      Tail += Name;
      DataBase.AddParamInt(Name, IDs[At]);
    }
    Tail += ") ORDER BY ID";
    Read(DataBase, Tail, Rows);
  }
  return Rows;
}
