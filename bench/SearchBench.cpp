// Search on the large database (20 products, 2,000 versions, 200,000 items), against one LIKE
// scan of the same texts by SQLite in the same run:
//   - the first search after a start: the index taken from the user's cache (what a start
//     does), and, for comparison, read from every row (a start with no cache, or after another
//     program's change);
//   - a search after one item was edited (the index takes in the one row), and later searches;
//   - the memory the index takes, against an SQLite FTS5 index of the same texts in a database
//     of its own (also timed: the FTS5 search that was weighed against this one, as a
//     prototype only, matching by prefix like ours).
// Usage: ordwell_search_bench [Google Benchmark options]
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchDataBase.h"
#include "BenchSupport.h"
#include "LargeDataBase.h"
#include "data/search/Search.h"
#include "data/search/SearchCache.h"
#include "data/sqlite/DataBase.h"

namespace {

const char* const Queries[] = {
    "crash",                                  // a word in most items
    "\"memory leak\"",                        // a phrase
    "type:bug status:waiting export folder",  // filters and two words
    "cafe",                                   // accents aside ("café")
    "zebra",                                  // nothing
};
constexpr int QueryCount = sizeof(Queries) / sizeof(Queries[0]);

// The cache the benchmarks keep their index in, filled once.
void KeepIndex() {
  static bool Kept = false;
  if (Kept) return;
  Kept = true;
  setenv("XDG_CACHE_HOME", (BenchDataFolder() + "/cache").c_str(), 1);
  TSQLiteDatabase DataBase(LargeDataBase());
  TKCSearch Search;
  Search.Refresh(DataBase);
  Search.Keep(DataBase);
}

std::size_t AllocatedBytes() {
  return mallinfo2().uordblks + mallinfo2().hblkhd;
}

// The process's resident memory, the mapped cache file's pages it touched included.
double ResidentBytes() {
  long Pages = 0;
  long Resident = 0;
  if (FILE* Statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(Statm, "%ld %ld", &Pages, &Resident) != 2) Resident = 0;
    std::fclose(Statm);
  }
  return static_cast<double>(Resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The results page reads the texts of its first thousand items only.
constexpr std::size_t PageTexts = 1000;

// A start with the index kept: a new connection and search, the first search taking the index
// from the cache. "bytes": what the index holds on to on the heap; "rss": how much the
// process's resident memory grew (the pages of the mapped file that the search read, too).
void BM_SearchFirstFromCache(benchmark::State& State) {
  KeepIndex();
  std::size_t Hits = 0;
  std::size_t Loads = 0;
  double Bytes = 0;
  double Resident = 0;
  for (auto _ : State) {
    TSQLiteDatabase DataBase(LargeDataBase());
    const std::size_t Before = AllocatedBytes();
    const double ResidentBefore = ResidentBytes();
    TKCSearch Search;
    Hits = Search.Find(DataBase, "crash", PageTexts).ItemCount;
    Loads += Search.Loads();
    State.PauseTiming();
    malloc_trim(0);
    Bytes = static_cast<double>(AllocatedBytes() - Before);
    Resident = ResidentBytes() - ResidentBefore;
    State.ResumeTiming();
  }
  State.counters["hits"] = static_cast<double>(Hits);
  State.counters["loads"] = static_cast<double>(Loads) / static_cast<double>(State.iterations());
  State.counters["bytes"] = Bytes;
  State.counters["rss"] = Resident;
}

// A start without a usable cache: every row read and indexed, as a build does.
void BM_SearchFirstBuilt(benchmark::State& State) {
  TSQLiteDatabase DataBase(LargeDataBase());
  std::size_t Hits = 0;
  for (auto _ : State) {
    Hits = FindInSnapshot(DataBase, BuildSearchSnapshot(DataBase), ParseSearchQuery("crash"),
                          PageTexts)
               .ItemCount;
  }
  State.counters["hits"] = static_cast<double>(Hits);
}

void SearchQuery(benchmark::State& State, const std::string& Query) {
  TSQLiteDatabase DataBase(LargeDataBase());
  TKCSearch Search;
  Search.Refresh(DataBase);
  std::size_t Hits = 0;
  for (auto _ : State) Hits = Search.Find(DataBase, Query, PageTexts).ItemCount;
  State.SetLabel(Query);
  State.counters["hits"] = static_cast<double>(Hits);
}

// A search after this connection edited one item's text: the index takes the one row in
// instead of reading all of them. The edit itself is not timed; the file ends as it began.
void BM_SearchAfterEdit(benchmark::State& State) {
  TSQLiteDatabase DataBase(LargeDataBase());
  TKCSearch Search;
  Search.Refresh(DataBase);
  const std::string ID = DataBase.GetTableString("SELECT MAX(ID) / 2 FROM Items");
  const std::string Original =
      DataBase.GetTableString("SELECT SortDescription FROM Items WHERE ID=" + ID);
  const auto SetDescription = [&](const std::string& Text) {
    DataBase.AddParamText(":Text", Text);
    DataBase.ExecSQL("UPDATE Items SET SortDescription=:Text WHERE ID=" + ID);
  };
  std::size_t Hits = 0;
  std::size_t Edits = 0;
  for (auto _ : State) {
    State.PauseTiming();
    SetDescription(++Edits % 2 == 1 ? Original + " crash edited" : Original);
    State.ResumeTiming();
    Hits = Search.Find(DataBase, "crash", PageTexts).ItemCount;
  }
  SetDescription(Original);
  State.counters["hits"] = static_cast<double>(Hits);
  State.counters["builds"] = static_cast<double>(Search.Builds());
}

// The anchor: what a search without an index costs, one pass of SQLite over the texts.
void BM_LikeScan(benchmark::State& State) {
  TSQLiteDatabase DataBase(LargeDataBase());
  std::string Count;
  for (auto _ : State) {
    Count = DataBase.GetTableString(
        "SELECT COUNT(*) FROM Items WHERE SortDescription LIKE '%crash%' OR Notes LIKE "
        "'%crash%'");
  }
  State.counters["hits"] = std::stod(Count);
}

// The other way weighed: an FTS5 index of the same texts (the index alone, as the rows stay in
// the database) in a database of its own, made once.
std::string Fts5DataBase() {
  const std::string Path = BenchDataFolder() + "/search-fts5-index.db";
  if (std::filesystem::exists(Path)) return Path;
  const std::string Partial = Path + ".partial";
  std::filesystem::remove(Partial);
  TSQLiteDatabase DataBase(Partial);
  DataBase.GetTableString("PRAGMA journal_mode=OFF");
  DataBase.ExecSQL(
      "CREATE VIRTUAL TABLE Texts USING fts5(First, Second, content='', tokenize=\"unicode61 "
      "remove_diacritics 2 tokenchars '+#.'\")");
  DataBase.ExecSQL("ATTACH '" + LargeDataBase() + "' AS Large");
  DataBase.ExecSQL(
      "INSERT INTO Texts(rowid, First, Second) SELECT ID, SortDescription, Notes FROM "
      "Large.Items");
  DataBase.ExecSQL("INSERT INTO Texts(Texts) VALUES('optimize')");
  DataBase.ExecSQL("DETACH Large");
  std::filesystem::rename(Partial, Path);
  return Path;
}

// A first search on the stored FTS5 index: open, match by prefix, read the items' rows.
void BM_Fts5First(benchmark::State& State) {
  const std::string Path = Fts5DataBase();
  std::string Count;
  for (auto _ : State) {
    TSQLiteDatabase DataBase(Path, TSQLiteOpenMode::ReadOnly);
    DataBase.ExecSQL("ATTACH '" + LargeDataBase() + "' AS Large");
    Count = DataBase.GetTableString(
        "SELECT COUNT(*) FROM Large.Items WHERE ID IN (SELECT rowid FROM Texts WHERE Texts "
        "MATCH 'crash*')");
  }
  State.counters["hits"] = std::stod(Count);
}

void BM_Fts5Phrase(benchmark::State& State) {
  TSQLiteDatabase DataBase(Fts5DataBase(), TSQLiteOpenMode::ReadOnly);
  std::string Count;
  for (auto _ : State) {
    Count =
        DataBase.GetTableString("SELECT COUNT(*) FROM Texts WHERE Texts MATCH '\"memory leak*\"'");
  }
  State.counters["hits"] = std::stod(Count);
}

double FileMB(const std::string& Path) {
  return static_cast<double>(std::filesystem::file_size(Path)) / 1048576.0;
}

}  // namespace

BENCHMARK(BM_SearchFirstFromCache)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchFirstBuilt)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SearchAfterEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LikeScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fts5First)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Fts5Phrase)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int Index = 0; Index < QueryCount; ++Index) {
    benchmark::RegisterBenchmark(("BM_SearchQuery" + std::to_string(Index)).c_str(), SearchQuery,
                                 std::string(Queries[Index]))
        ->Unit(benchmark::kMillisecond);
  }
  KeepIndex();
  TMeasureReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();
  const TMeasure Anchor = Reporter.Find("BM_LikeScan");
  const double Like = Anchor.Real;
  std::printf("\nSearch on 200,000 items (anchor: one LIKE scan by SQLite, %.1f ms)\n", Like * 1e3);
  const TMeasure Cached = Reporter.Find("BM_SearchFirstFromCache");
  std::printf(
      "  first search after a start, index from the cache: %7.1f ms  %5.2f x anchor  (goal "
      "<= 100 ms)\n",
      Cached.Real * 1e3, Ratio(Cached.Real, Like));
  const TMeasure Built = Reporter.Find("BM_SearchFirstBuilt");
  std::printf("  first search, every row read and indexed:        %7.1f ms  %5.2f x anchor\n",
              Built.Real * 1e3, Ratio(Built.Real, Like));
  const TMeasure AfterEdit = Reporter.Find("BM_SearchAfterEdit");
  std::printf("  search after one item edited:  %7.2f ms  %5.3f x anchor  (rebuilt %.0f times)\n",
              AfterEdit.Real * 1e3, Ratio(AfterEdit.Real, Like), AfterEdit.Counter("builds") - 1);
  for (int Index = 0; Index < QueryCount; ++Index) {
    const TMeasure Query = Reporter.Find("BM_SearchQuery" + std::to_string(Index));
    std::printf("  %-40s %7.2f ms  %5.3f x anchor  (goal <= 20 ms)\n", Queries[Index],
                Query.Real * 1e3, Ratio(Query.Real, Like));
  }
  const double IndexMB = Cached.Counter("rss") / 1048576.0;
  const double Fts5MB = FileMB(Fts5DataBase());
  std::printf(
      "  memory of the index (growth of the resident memory at the first search): %.1f MB / "
      "FTS5 index of the same texts %.1f MB = %.2f (goal <= 1.00); on the heap %.1f MB; cache "
      "file %.1f MB\n",
      IndexMB, Fts5MB, Ratio(IndexMB, Fts5MB), Cached.Counter("bytes") / 1048576.0,
      FileMB(SearchCacheFileName(LargeDataBase())));
  const TMeasure Fts5 = Reporter.Find("BM_Fts5First");
  const TMeasure Fts5Phrase = Reporter.Find("BM_Fts5Phrase");
  std::printf(
      "  (weighed, FTS5 in a database of its own) first search %.1f ms = %.2f x anchor; "
      "phrase %.2f ms\n",
      Fts5.Real * 1e3, Ratio(Fts5.Real, Like), Fts5Phrase.Real * 1e3);
  return 0;
}
