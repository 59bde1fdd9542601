// Search across all products: an index of every product (name, notes), version (string,
// name) and item (short description, notes), kept in memory and never in the database file.
// It is rebuilt when the database changed since it was built, whether another program wrote
// (PRAGMA data_version) or this connection did (its count of changed rows), so every search
// sees the data as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/DataType.h"
#include "data/SQLiteTable.h"
#include "data/SearchQuery.h"

struct TKTSearchVersion {
  TKTVersion Version;
  std::int32_t SoftwareID = 0;
};

struct TKTSearchItem {
  TKTItem Item;
  std::int32_t SoftwareID = 0;
  std::int32_t VersionID = 0;
};

// What one build read: the rows, in the order products, versions, items, each by owner then
// ID, and the index of their words. Never changed after the build.
struct TKTSearchSnapshot {
  TKTSoftwares Softwares;
  std::vector<TKTSearchVersion> Versions;
  std::vector<TKTSearchItem> Items;
  // Sorted folded words and, for each, the documents that hold it in ascending order. A
  // document number counts the products, then the versions, then the items.
  std::vector<std::string> Words;
  std::vector<std::vector<std::uint32_t>> Postings;
  // Each document's words as positions in Words, in text order, its two texts parted by
  // TextBreak; a document's run starts at DocumentStart[document].
  std::vector<std::uint32_t> DocumentWords;
  std::vector<std::size_t> DocumentStart;
  static constexpr std::uint32_t TextBreak = UINT32_MAX;
  std::unordered_map<std::int32_t, std::size_t> SoftwareByID;
  std::unordered_map<std::int32_t, std::size_t> VersionByID;

  const TKTSoftware* FindSoftware(std::int32_t ID) const;
  const TKTSearchVersion* FindVersion(std::int32_t ID) const;
};

// The matches of one search, each an index into the snapshot's lists, in its order.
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
  // Rebuilds first when DataBase is another connection or changed since the last build.
  TKTSearchResult Find(TSQLiteDatabase& DataBase, std::string_view Query);
  // Builds now when needed, so that the first search does not wait.
  void Refresh(TSQLiteDatabase& DataBase);

 private:
  struct TGeneration {
    sqlite3* Handle = nullptr;
    std::string FileName;
    std::int64_t DataVersion = -1;
    std::int64_t Changes = -1;
    bool operator==(const TGeneration&) const = default;
  };
  static TGeneration CurrentGeneration(TSQLiteDatabase& DataBase);

  std::shared_ptr<const TKTSearchSnapshot> FSnapshot;
  TGeneration FGeneration;
};

// The snapshot of the database's rows and their index.
std::shared_ptr<const TKTSearchSnapshot> BuildSearchSnapshot(TSQLiteDatabase& DataBase);
// The query's matches in Snapshot.
TKTSearchResult FindInSnapshot(std::shared_ptr<const TKTSearchSnapshot> Snapshot,
                               TKTSearchQuery Query);
