// The rows the search reads, their two searched texts and their place in their list's order;
// and the one way a row's texts become a document of the index, for a build and an update.
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "data/search/Search.h"
#include "data/search/SearchText.h"

// Each reads the rows of its table the statement's Tail (" WHERE ...", " ORDER BY ...")
// selects, added at the end of Rows.
void ReadSearchSoftwares(IKDbConnection& DataBase, const std::string& Tail, TKTSoftwares& Rows);
void ReadSearchVersions(IKDbConnection& DataBase, const std::string& Tail,
                        std::vector<TKTSearchVersion>& Rows);
void ReadSearchItems(IKDbConnection& DataBase, const std::string& Tail,
                     std::vector<TKTSearchItem>& Rows);

using TKTSearchKey = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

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

// Sets WordRank from WordOrder.
void RankSearchWords(TKTSearchSnapshot& Snapshot);

// Adds a document of Texts with the next number, its words numbered by WordNumber (which
// gives a new word the next number, Words.size()), and returns its number.
template <typename TWordNumber>
std::uint32_t AppendSearchDocument(TKTSearchSnapshot& Snapshot, TKTSearchTexts Texts,
                                   TWordNumber&& WordNumber) {
  const auto Document = static_cast<std::uint32_t>(Snapshot.DocumentStart.size());
  const auto Add = [&](std::string_view Word, std::size_t, std::size_t) {
    const std::uint32_t Number = WordNumber(Word);
    if (Number == Snapshot.Postings.size()) Snapshot.Postings.emplace_back();
    std::vector<std::uint32_t>& Documents = Snapshot.Postings[Number];
    if (Documents.empty() || Documents.back() != Document) Documents.push_back(Document);
    Snapshot.DocumentWords.push_back(Number);
  };
  Snapshot.DocumentStart.push_back(Snapshot.DocumentWords.size());
  ForEachSearchWord(Texts.first, Add);
  Snapshot.DocumentWords.push_back(TKTSearchSnapshot::TextBreak);
  ForEachSearchWord(Texts.second, Add);
  Snapshot.DocumentEnd.push_back(Snapshot.DocumentWords.size());
  return Document;
}
