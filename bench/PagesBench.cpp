// The items page of one version with 10,000 items against the sqlite3 shell writing the same
// rows as an HTML table. Prints the comparison after the usual table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchDataBase.h"
#include "BenchSupport.h"
#include "browser/PageBuilders.h"
#include "data/DataAccess.h"
#include "data/sqlite/DataBase.h"

namespace {

// One product with one version of 10,000 items.
constexpr TBenchShape PageShape{1, 1, 10000};

void BM_BuildItemsPage(benchmark::State& State) {
  GlobalDataBase = std::make_unique<TSQLiteDatabase>(BenchDataBase(BenchDataFolder(), PageShape));
  GlobalDataAccess = std::make_shared<TKCDataAccess>();
  std::size_t Bytes = BuildItemsPage(1, 1, itAll).size();  // warm the cache
  for (auto _ : State) {
    const std::string Page = BuildItemsPage(1, 1, itAll);
    Bytes = Page.size();
    benchmark::DoNotOptimize(Page.data());
  }
  State.counters["bytes"] = static_cast<double>(Bytes);
  GlobalDataAccess.reset();
  GlobalDataBase.reset();
}

// The floor: the page's SELECT prepared and stepped through the C API, every column of every
// row read as text, nothing written. The bytes read.
std::size_t StepFloor() {
  const char* const SQL = "SELECT * FROM Items WHERE SoftwareID=1 and VersionID=1";
  std::size_t Bytes = 0;
  sqlite3_stmt* Statement = nullptr;
  sqlite3_prepare_v2(FileDataBase().Handle(), SQL, -1, &Statement, nullptr);
  const int Columns = sqlite3_column_count(Statement);
  while (sqlite3_step(Statement) == SQLITE_ROW) {
    for (int Column = 0; Column < Columns; ++Column) {
      benchmark::DoNotOptimize(sqlite3_column_text(Statement, Column));
      Bytes += static_cast<std::size_t>(sqlite3_column_bytes(Statement, Column));
    }
  }
  sqlite3_finalize(Statement);
  return Bytes;
}

void BM_ItemsPageFloor(benchmark::State& State) {
  GlobalDataBase = std::make_unique<TSQLiteDatabase>(BenchDataBase(BenchDataFolder(), PageShape));
  std::size_t Bytes = 0;
  for (auto _ : State) Bytes = StepFloor();
  State.counters["bytes"] = static_cast<double>(Bytes);
  GlobalDataBase.reset();
}

double ThreadCpuSeconds() {
  timespec Now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
  return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

// The page and its floor in turn, Rounds times: this shared machine's speed drifts by a third
// from one half-second to the next, which the two runs above, one after the other, take for a
// difference between them. Prints the medians of each and the median of the rounds' ratios.
void PrintAlternating(int Rounds) {
  GlobalDataBase = std::make_unique<TSQLiteDatabase>(BenchDataBase(BenchDataFolder(), PageShape));
  GlobalDataAccess = std::make_shared<TKCDataAccess>();
  benchmark::DoNotOptimize(BuildItemsPage(1, 1, itAll).data());  // warm the cache
  std::vector<double> PageCpu, FloorCpu, Ratios;
  for (int Round = 0; Round < Rounds; ++Round) {
    const double Start = ThreadCpuSeconds();
    {
      const std::string Page = BuildItemsPage(1, 1, itAll);
      benchmark::DoNotOptimize(Page.data());
    }
    const double Middle = ThreadCpuSeconds();
    benchmark::DoNotOptimize(StepFloor());
    const double End = ThreadCpuSeconds();
    PageCpu.push_back(Middle - Start);
    FloorCpu.push_back(End - Middle);
    Ratios.push_back((Middle - Start) / (End - Middle));
  }
  GlobalDataAccess.reset();
  GlobalDataBase.reset();
  std::printf(
      "    in turn, %d rounds: CPU median %.1f ms / %.1f ms, median of the rounds' ratios %.2f "
      "(target <= 1.3)\n",
      Rounds, Median(PageCpu) * 1e3, Median(FloorCpu) * 1e3, Median(Ratios));
}

// The shell's floor: start, open the file, select the version's items, write HTML rows.
void BM_SqliteShellHtml(benchmark::State& State) {
  const std::string DataBase = BenchDataBase(BenchDataFolder(), PageShape);
  const auto Output = std::filesystem::path(BenchDataFolder()) / "items-shell.html";
  RunShellCommand(State,
                  "sqlite3 -html '" + DataBase +
                      "' 'SELECT * FROM Items WHERE SoftwareID=1 and VersionID=1' > '" +
                      Output.string() + "'",
                  Output);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RegisterBenchmark("BuildItemsPage/items:10000", BM_BuildItemsPage)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(0.5);
  benchmark::RegisterBenchmark("ItemsPageFloor/items:10000", BM_ItemsPageFloor)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(0.5);
  benchmark::RegisterBenchmark("SqliteShellHtml/items:10000", BM_SqliteShellHtml)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->MinTime(0.5);
  TMeasureReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  PrintShellComparison(
      "\nBuildItemsPage, one version of 10,000 items / sqlite3 -html of the same rows:",
      Reporter.Find("BuildItemsPage/items:10000"), Reporter.Find("SqliteShellHtml/items:10000"),
      1.5);
  const TMeasure Page = Reporter.Find("BuildItemsPage/items:10000");
  const TMeasure Floor = Reporter.Find("ItemsPageFloor/items:10000");
  std::printf(
      "BuildItemsPage, one version of 10,000 items / the same SELECT stepped, every column read "
      "as text:\n"
      "    real %.1f ms / %.1f ms = %.2f, CPU %.1f ms / %.1f ms = %.2f (target <= 1.3)\n",
      Page.Real * 1e3, Floor.Real * 1e3, Ratio(Page.Real, Floor.Real), Page.Cpu * 1e3,
      Floor.Cpu * 1e3, Ratio(Page.Cpu, Floor.Cpu));
  PrintAlternating(61);
  benchmark::Shutdown();
  return 0;
}
