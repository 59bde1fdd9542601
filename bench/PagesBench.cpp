// The items page of one version with 10,000 items against the sqlite3 shell writing the same
// rows as an HTML table. Prints the ratio after the usual table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "BenchDataBase.h"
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
  const std::string Command = "sqlite3 -html '" + DataBase +
                              "' 'SELECT * FROM Items WHERE SoftwareID=1 and VersionID=1' > '" +
                              Output.string() + "'";
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    if (std::system(Command.c_str()) != 0) {
      State.SkipWithError("the sqlite3 shell failed (is it installed?)");
      break;
    }
    State.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
  }
  if (std::filesystem::exists(Output)) {
    State.counters["bytes"] = static_cast<double>(std::filesystem::file_size(Output));
  }
}

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& Runs) override {
    for (const Run& Result : Runs) {
      if (Result.run_type != Run::RT_Iteration || Result.error_occurred) continue;
      FSeconds[Result.benchmark_name()] =
          Result.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(Result.time_unit);
    }
    ConsoleReporter::ReportRuns(Runs);
  }

  void PrintRatio() const {
    const double Ours = Seconds("BuildItemsPage/");
    const double Shell = Seconds("SqliteShellHtml/");
    if (Ours <= 0 || Shell <= 0) {
      std::printf("\nBuildItemsPage / sqlite3 -html: not measured\n");
      return;
    }
    std::printf(
        "\nBuildItemsPage, 10,000 items / sqlite3 -html of the same rows (target <= 1.5): "
        "%.3f ms / %.3f ms = %.2f\n",
        Ours * 1e3, Shell * 1e3, Ours / Shell);
  }

 private:
  // The run whose name begins with Prefix (names carry their options after it).
  double Seconds(const std::string& Prefix) const {
    const auto Found = FSeconds.lower_bound(Prefix);
    return Found != FSeconds.end() && Found->first.starts_with(Prefix) ? Found->second : 0.0;
  }

  std::map<std::string, double> FSeconds;
};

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
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  Reporter.PrintRatio();
  benchmark::Shutdown();
  return 0;
}
