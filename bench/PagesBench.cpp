// The items page of one version with 10,000 items against the sqlite3 shell writing the same
// rows as an HTML table. Prints the comparison after the usual table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchDataBase.h"
#include "BenchSupport.h"
#include "browser/PageBuilders.h"
#include "data/DataAccess.h"
#include "data/DataBase.h"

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
  benchmark::Shutdown();
  return 0;
}
