// Search across all products: an index of every product (name, notes), version (string,
// name) and item (short description, notes), never in the database file; the items' part
// holds no texts and is used where it lies in the cache file (SearchBase.h).
// The rows this connection changes are read again and indexed on their own; when another
// program wrote (PRAGMA data_version) or the changes cannot be told row by row, the index is
// built again from every row. Either way every search sees the data as it is. Between runs
// the index waits in the user's cache (SearchCache.h), so that a start reads it instead of
// every row, off the thread that asked when it likes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/db/Connection.h"
#include "data/records/DataType.h"
#include "data/search/SearchChanges.h"
#include "data/search/SearchFileMark.h"
#include "data/search/SearchQuery.h"
#include "data/search/SearchSnapshot.h"

// The matches of one search among the rows the pages show, in the lists' order: products and
// versions as slots of the snapshot's lists, items as rows of their own with their texts (the
// short description from the index, the notes from the database). Every item is counted; only
// as many as were asked for are kept.
struct TKTSearchResult {
  std::shared_ptr<const TKTSearchSnapshot> Snapshot;
  TKTSearchQuery Query;
  std::vector<std::size_t> Softwares;
  std::vector<std::size_t> Versions;
  // The first of ItemCount matching items.
  std::vector<TKTSearchItem> Items;
  std::size_t ItemCount = 0;

  bool Empty() const { return Softwares.empty() && Versions.empty() && ItemCount == 0; }
};

// One item a search matched: its fields and its short description, and the snapshot that
// names its product and version.
using TKTSearchHitVisit =
    std::function<void(const TKTSearchSnapshot& Snapshot, const TKTSearchItemFields& Item,
                       std::string_view Description)>;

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
  // The first ItemsKept items are kept, all are counted.
  TKTSearchResult Find(IKDbConnection& DataBase, std::string_view Query,
                       std::size_t ItemsKept = SIZE_MAX);
  // The items Find would give, each visited in turn and none kept.
  void FindEach(IKDbConnection& DataBase, std::string_view Query, const TKTSearchHitVisit& Visit);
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
  // When a search now would read every row on this thread (another program wrote, or the
  // index was let go), starts reading them as Prepare does and says true; false when the index
  // in hand answers, a preparation already runs, or none can run (no file, a transaction).
  bool PrepareWhenStale(IKDbConnection& DataBase);
  // A preparation is running and its result not ready: a search now would wait for it.
  bool Preparing() const {
    return FPreparing.valid() &&
           FPreparing.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
  }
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
  static TPrepared PrepareSnapshot(const std::string& FileName,
                                   std::optional<TKTSearchFileMark> Before);
  // The changes since FGeneration can be read row by row into the index.
  bool Updatable(const TGeneration& Now) const;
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
// Visits the items of Snapshot the query matches, in the list's order.
void ForEachSearchHit(const TKTSearchSnapshot& Snapshot, const TKTSearchQuery& Query,
                      const TKTSearchHitVisit& Visit);
// The query's matches in Snapshot, the first ItemsKept items kept with their texts (their notes
// read from DataBase, which holds the rows Snapshot was made of).
TKTSearchResult FindInSnapshot(IKDbConnection& DataBase,
                               std::shared_ptr<const TKTSearchSnapshot> Snapshot,
                               TKTSearchQuery Query, std::size_t ItemsKept = SIZE_MAX);
