// Search across all products: an index of every product (name, notes), version (string,
// name) and item (short description, notes), kept in memory and never in the database file.
// The rows this connection changes are read again and indexed on their own; when another
// program wrote (PRAGMA data_version) or the changes cannot be told row by row, the index is
// built again from every row. Either way every search sees the data as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/records/DataType.h"
#include "data/search/SearchChanges.h"
#include "data/search/SearchQuery.h"
#include "data/sqlite/SQLiteTable.h"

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

// The matches of one search among the rows the pages show, each a slot of the snapshot's
// lists, in the lists' order.
struct TKTSearchResult {
  std::shared_ptr<const TKTSearchSnapshot> Snapshot;
  TKTSearchQuery Query;
  std::vector<std::size_t> Softwares;
  std::vector<std::size_t> Versions;
  std::vector<std::size_t> Items;

  bool Empty() const { return Softwares.empty() && Versions.empty() && Items.empty(); }
};

class TKCSearch {
 public:
  // Brings the index up to date first: row by row after this connection's own changes, by a
  // new build when DataBase is another connection or another program wrote.
  TKTSearchResult Find(TSQLiteDatabase& DataBase, std::string_view Query);
  // Builds or updates now when needed, so that the first search does not wait.
  void Refresh(TSQLiteDatabase& DataBase);
  // How many times it read every row.
  std::size_t Builds() const { return FBuilds; }

 private:
  struct TGeneration {
    const IKDbConnection* Connection = nullptr;
    std::string FileName;
    std::int64_t DataVersion = -1;
    std::int64_t Changes = -1;
    bool operator==(const TGeneration&) const = default;
  };
  static TGeneration CurrentGeneration(TSQLiteDatabase& DataBase);
  bool Update(TSQLiteDatabase& DataBase, const TGeneration& Now);
  void Build(TSQLiteDatabase& DataBase);

  std::shared_ptr<TKTSearchSnapshot> FSnapshot;
  std::shared_ptr<TKCSearchChanges> FChanges;
  TGeneration FGeneration;
  std::size_t FBuilds = 0;
};

// The snapshot of the database's rows and their index.
std::shared_ptr<TKTSearchSnapshot> BuildSearchSnapshot(TSQLiteDatabase& DataBase);
// Reads the rows of IDs again (gone ones are removed) and brings the index up to date.
void UpdateSearchSnapshot(TSQLiteDatabase& DataBase, const TKTSearchChangedIDs& IDs,
                          TKTSearchSnapshot& Snapshot);
// The query's matches in Snapshot.
TKTSearchResult FindInSnapshot(std::shared_ptr<const TKTSearchSnapshot> Snapshot,
                               TKTSearchQuery Query);
