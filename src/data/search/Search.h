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
#include "data/search/SearchSnapshot.h"
#include "data/sqlite/SQLiteTable.h"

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
    sqlite3* Handle = nullptr;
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
