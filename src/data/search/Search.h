// Search across all products: an index of every product (name, notes), version (string,
// name) and item (short description, notes), kept in memory and never in the database file.
// The rows this connection changes are read again and indexed on their own; when another
// program wrote (PRAGMA data_version) or the changes cannot be told row by row, the index is
// built again from every row. Either way every search sees the data as it is. Between runs
// the index waits in the user's cache (SearchCache.h), so that a start reads it instead of
// every row, off the thread that asked when it likes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/db/Table.h"
#include "data/records/DataType.h"
#include "data/search/SearchChanges.h"
#include "data/search/SearchFileMark.h"
#include "data/search/SearchQuery.h"
#include "data/search/SearchSnapshot.h"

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
  TKCSearch() = default;
  // Waits for a preparation still running.
  ~TKCSearch();
  TKCSearch(const TKCSearch&) = delete;
  TKCSearch& operator=(const TKCSearch&) = delete;

  // Brings the index up to date first: row by row after this connection's own changes, by a
  // new build when DataBase is another connection or another program wrote. The first time,
  // the index kept in the cache is taken when the file is still as it was then.
  TKTSearchResult Find(IKDbConnection& DataBase, std::string_view Query);
  // Builds or updates now when needed, so that the first search does not wait.
  void Refresh(IKDbConnection& DataBase);
  // Starts taking the index from the cache, or building it, on a thread of its own with a
  // read-only connection of its own to DataBase's file, so that the caller's thread goes on;
  // a built index is kept in the cache from there. The next Refresh takes the result (and
  // waits for it when it is not ready), then follows the changes DataBase made meanwhile.
  void Prepare(IKDbConnection& DataBase);
  // Keeps the index in the cache for the next start, when it is known to be current: updated
  // with this connection's changes, not inside a transaction, and the file unchanged while it
  // looked. Builds nothing: without an index, or after another program's write, nothing is
  // kept. False when nothing was written (also when the cache already held it).
  bool Keep(IKDbConnection& DataBase);
  // How many times it read every row, here or on the preparing thread.
  std::size_t Builds() const { return FBuilds; }
  // How many times it took the index from the cache.
  std::size_t Loads() const { return FLoads; }

 private:
  struct TGeneration {
    const IKDbConnection* Connection = nullptr;
    std::string FileName;
    std::int64_t DataVersion = -1;
    std::int64_t Changes = -1;
    bool operator==(const TGeneration&) const = default;
  };
  struct TPrepared {
    std::shared_ptr<TKTSearchSnapshot> Snapshot;
    bool Built = false;
    // The file's mark the cache now holds the index for.
    std::optional<TKTSearchFileMark> Kept;
  };
  static TGeneration CurrentGeneration(IKDbConnection& DataBase);
  static TPrepared PrepareSnapshot(const std::string& FileName);
  bool Update(IKDbConnection& DataBase, const TGeneration& Now);
  void Build(IKDbConnection& DataBase);
  bool LoadKept(IKDbConnection& DataBase);
  // Makes Snapshot the index and starts listening to DataBase's changes.
  void Adopt(IKDbConnection& DataBase, std::shared_ptr<TKTSearchSnapshot> Snapshot);
  void TakePrepared();

  std::shared_ptr<TKTSearchSnapshot> FSnapshot;
  std::shared_ptr<TKCSearchChanges> FChanges;
  TGeneration FGeneration;
  std::future<TPrepared> FPreparing;
  TGeneration FPreparedGeneration;
  std::optional<TKTSearchFileMark> FKept;
  std::size_t FBuilds = 0;
  std::size_t FLoads = 0;
};

// The snapshot of the database's rows and their index.
std::shared_ptr<TKTSearchSnapshot> BuildSearchSnapshot(IKDbConnection& DataBase);
// Reads the rows of IDs again (gone ones are removed) and brings the index up to date.
void UpdateSearchSnapshot(IKDbConnection& DataBase, const TKTSearchChangedIDs& IDs,
                          TKTSearchSnapshot& Snapshot);
// The query's matches in Snapshot.
TKTSearchResult FindInSnapshot(std::shared_ptr<const TKTSearchSnapshot> Snapshot,
                               TKTSearchQuery Query);
