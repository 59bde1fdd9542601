// The rows the search reads and the index of their words, as a build leaves them and the
// changes of this connection bring them up to date; what a search result points into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/records/DataType.h"

struct TKTSearchVersion {
  TKTVersion Version;
  std::int32_t SoftwareID = 0;
};

struct TKTSearchItem {
  TKTItem Item;
  std::int32_t SoftwareID = 0;
  std::int32_t VersionID = 0;
};

// Where each row of one list stands: rows keep their slot (their place in the list's vector)
// for the snapshot's life; a deleted row's slot stays behind, in neither Order nor ByID.
struct TKTSearchSlots {
  // The live slots in the list's order: products by ID, versions by product then ID, items by
  // product, version, then ID.
  std::vector<std::uint32_t> Order;
  // Each slot's document.
  std::vector<std::uint32_t> Documents;
  std::unordered_map<std::int32_t, std::uint32_t> ByID;
};

// The rows and the index of their words: read whole by a build, then brought up to date row by
// row with the changes this connection made.
struct TKTSearchSnapshot {
  TKTSoftwares Softwares;
  std::vector<TKTSearchVersion> Versions;
  std::vector<TKTSearchItem> Items;
  TKTSearchSlots SoftwareSlots;
  TKTSearchSlots VersionSlots;
  TKTSearchSlots ItemSlots;
  // Folded words by number (numbers never change) and the numbers in text order; WordRank
  // gives each number's place in WordOrder. For each word, the documents that hold it, in
  // ascending order. A changed row becomes a new document with the next number, so documents
  // only ever join a list at its end.
  std::vector<std::string> Words;
  std::vector<std::uint32_t> WordOrder;
  std::vector<std::uint32_t> WordRank;
  std::vector<std::vector<std::uint32_t>> Postings;
  // Each document's words as word numbers, in text order, its two texts parted by TextBreak:
  // DocumentWords[DocumentStart[document], DocumentEnd[document]). A replaced document keeps
  // its run but no posting leads to it any more.
  std::vector<std::uint32_t> DocumentWords;
  std::vector<std::size_t> DocumentStart;
  std::vector<std::size_t> DocumentEnd;
  static constexpr std::uint32_t TextBreak = UINT32_MAX;
  // Documents no posting leads to, left by changes.
  std::size_t Replaced = 0;

  std::size_t DocumentCount() const { return DocumentStart.size(); }
  const TKTSoftware* FindSoftware(std::int32_t ID) const;
  const TKTSearchVersion* FindVersion(std::int32_t ID) const;
  // Whether a page shows the row: a version's product exists, and so does an item's version,
  // under the item's product. The rows a delete left behind are the recover page's.
  bool Shown(const TKTSearchVersion& Row) const;
  bool Shown(const TKTSearchItem& Row) const;
};
