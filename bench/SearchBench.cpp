// Search on the large database (20 products, 2,000 versions, 200,000 items): the first search,
// which reads every row and builds the index, a search after one item was edited, and later
// searches on the built index. The anchor is SQLite scanning the same texts for one word with LIKE,
// in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "LargeDataBase.h"
#include "data/search/Search.h"
#include "data/sqlite/DataBase.h"

namespace {

const char* const Queries[] = {
    "crash",                                  // a word in most items
    "\"memory leak\"",                        // a phrase
    "type:bug status:waiting export folder",  // filters and two words
    "cafe",                                   // accents aside ("café")
    "zebra",                                  // nothing
};

void BM_SearchFirst(benchmark::State& State) {
  TSQLiteDatabase DataBase(LargeDataBase());
  std::size_t Hits = 0;
  for (auto _ : State) {
    TKCSearch Search;
    Hits = Search.Find(DataBase, "crash").Items.size();
  }
  State.counters["hits"] = static_cast<double>(Hits);
}

void SearchQuery(benchmark::State& State, const std::string& Query) {
  TSQLiteDatabase DataBase(LargeDataBase());
  TKCSearch Search;
  Search.Refresh(DataBase);
  std::size_t Hits = 0;
  for (auto _ : State) Hits = Search.Find(DataBase, Query).Items.size();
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
    Hits = Search.Find(DataBase, "crash").Items.size();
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

}  // namespace

BENCHMARK(BM_SearchFirst)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SearchAfterEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LikeScan)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int Index = 0; Index < 5; ++Index) {
    benchmark::RegisterBenchmark(("BM_SearchQuery" + std::to_string(Index)).c_str(), SearchQuery,
                                 std::string(Queries[Index]))
        ->Unit(benchmark::kMillisecond);
  }
  TMeasureReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();
  const TMeasure Anchor = Reporter.Find("BM_LikeScan");
  const TMeasure First = Reporter.Find("BM_SearchFirst");
  std::printf("\nSearch on 200,000 items (anchor: one LIKE scan by SQLite, %.1f ms)\n",
              Anchor.Real * 1e3);
  std::printf("  first search (read and index): %7.1f ms  %5.2f x anchor  (limit 1500 ms)\n",
              First.Real * 1e3, Ratio(First.Real, Anchor.Real));
  const TMeasure AfterEdit = Reporter.Find("BM_SearchAfterEdit");
  std::printf("  search after one item edited:  %7.2f ms  %5.3f x anchor  (rebuilt %.0f times)\n",
              AfterEdit.Real * 1e3, Ratio(AfterEdit.Real, Anchor.Real),
              AfterEdit.Counter("builds") - 1);
  for (int Index = 0; Index < 5; ++Index) {
    const TMeasure Query = Reporter.Find("BM_SearchQuery" + std::to_string(Index));
    std::printf("  %-40s %7.2f ms  %5.3f x anchor  (limit 20 ms)\n", Queries[Index],
                Query.Real * 1e3, Ratio(Query.Real, Anchor.Real));
  }
  return 0;
}
