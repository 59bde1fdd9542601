// The data store against its floors: GetItemList against the same SELECT stepped through the
// SQLite C API, ExportSoftware against the sqlite3 shell's HTML output of the same rows, and
// how both grow with the Items table. Prints the ratios after the usual table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchShapes.h"
#include "BenchSupport.h"
#include "data/DataAccess.h"
#include "data/sqlite/DataBase.h"

namespace {

// A new global database is opened only when the path differs, so benchmarks on the same shape
// reuse the open connection; replacing the pointer releases the previous one.
void UseDataBase(const std::string& Path) {
  if (!GlobalDataBase || GlobalDataBase->FileName() != Path) {
    GlobalDataBase = std::make_unique<TSQLiteDatabase>(Path);
  }
}

// One version in the middle of the table.
struct TTarget {
  std::int32_t SoftwareID;
  std::int32_t VersionID;
};
// Takes product (P+1)/2 and the middle of its versions under the generator's numbering across
// products: for {10, 10, 100}, product 5 and version 4 x 10 + 5 = 45; for one product, version 5
// of 10.
TTarget MiddleVersion(const TBenchShape& Shape) {
  const std::int32_t Product = (Shape.Products + 1) / 2;
  return {Product, (Product - 1) * Shape.Versions + (Shape.Versions + 1) / 2};
}

// Goes into every registered name and every lookup in PrintComparisons, so both must build names
// the same way: {100, 10, 100} gives "items:100000".
std::string ItemsLabel(const TBenchShape& Shape) {
  return "items:" + std::to_string(Shape.TotalItems());
}

void BM_GetItemList(benchmark::State& State, TBenchShape Shape) {
  UseDataBase(BenchDataBase(BenchDataFolder(), Shape));
  TKCDataAccess Access;
  auto Items = Access.GetItems();
  const TTarget Target = MiddleVersion(Shape);
  TKTItems List;
  Items->GetItemList(Target.SoftwareID, Target.VersionID, itAll, List);  // warm the cache
  for (auto _ : State) {
    Items->GetItemList(Target.SoftwareID, Target.VersionID, itAll, List);
    benchmark::DoNotOptimize(List.data());
  }
  // The size of the last call's list: 100 at every shape, as each version holds 100 items.
  State.counters["rows"] = static_cast<double>(List.size());
}

// The floor: the same statement text, prepared, stepped and read column by column into the
// same records with nothing in between.
void ReadItemsDirectly(sqlite3* DB, const std::string& SQL, TKTItems& List) {
  // Cleared first, so each call leaves only its own rows. Columns are read by position, 0 and 3 to
  // 7, skipping 1 and 2, so this relies on SELECT * returning them in that order.
  List.clear();
  sqlite3_stmt* Statement = nullptr;
  sqlite3_prepare_v2(DB, SQL.c_str(), -1, &Statement, nullptr);
  while (sqlite3_step(Statement) == SQLITE_ROW) {
    TKTItem& Item = List.emplace_back();
    Item.ID = sqlite3_column_int(Statement, 0);
    Item.SortDescription = reinterpret_cast<const char*>(sqlite3_column_text(Statement, 3));
    Item.Notes = reinterpret_cast<const char*>(sqlite3_column_text(Statement, 4));
    Item.ItemType = static_cast<TKTItemType>(sqlite3_column_int(Statement, 5));
    Item.Status = static_cast<TKTStatus>(sqlite3_column_int(Statement, 6));
    Item.CreatedTime = sqlite3_column_double(Statement, 7);
  }
  sqlite3_finalize(Statement);
}

void BM_GetItemListFloor(benchmark::State& State, TBenchShape Shape) {
  UseDataBase(BenchDataBase(BenchDataFolder(), Shape));
  const TTarget Target = MiddleVersion(Shape);
  // Built once outside the loop, but prepared again on every call, so each timed call includes
  // preparing it.
  const std::string SQL =
      "SELECT * FROM Items WHERE SoftwareID=" + std::to_string(Target.SoftwareID) +
      " and VersionID=" + std::to_string(Target.VersionID);
  TKTItems List;
  ReadItemsDirectly(FileDataBase().Handle(), SQL, List);
  for (auto _ : State) {
    ReadItemsDirectly(FileDataBase().Handle(), SQL, List);
    benchmark::DoNotOptimize(List.data());
  }
  State.counters["rows"] = static_cast<double>(List.size());
}

// Created on every call, so it exists before any report is written into it.
std::filesystem::path ReportFolder() {
  const auto Folder = std::filesystem::path(BenchDataFolder()) / "reports";
  std::filesystem::create_directories(Folder);
  return Folder;
}

// Always exports product 1. The old report is removed with timing paused, so only ExportSoftware
// is timed; "bytes" is the size of the last report.
void BM_ExportSoftware(benchmark::State& State, TBenchShape Shape) {
  UseDataBase(BenchDataBase(BenchDataFolder(), Shape));
  TKCDataAccess Access;
  auto Softwares = Access.GetSoftwares();
  const auto Report = ReportFolder() / "report.html";
  for (auto _ : State) {
    State.PauseTiming();
    std::filesystem::remove(Report);
    State.ResumeTiming();
    Softwares->ExportSoftware(1, Report.string());
  }
  State.counters["bytes"] = static_cast<double>(std::filesystem::file_size(Report));
}

// The shell runs the statements the export runs (product, its versions, three item groups
// per version) and writes its HTML table rows to a file.
void BM_SqliteShellHtml(benchmark::State& State, TBenchShape Shape) {
  // Version IDs 1 to Versions belong to product 1 because the generator numbers versions from the
  // first product on; ExportShape has only that product. Item types go 0, 2, 1 per version.
  const std::string DataBase = BenchDataBase(BenchDataFolder(), Shape);
  const auto Script = ReportFolder() / "export.sql";
  const auto Output = ReportFolder() / "shell.html";
  {
    std::ofstream SQL(Script);
    SQL << "SELECT * FROM software WHERE ID=1;\nSELECT * FROM Versions WHERE SoftwareID=1;\n";
    for (int Version = 1; Version <= Shape.Versions; ++Version) {
      for (int Type : {0, 2, 1}) {
        SQL << "SELECT * FROM Items WHERE SoftwareID=1 and VersionID=" << Version
            << " and ItemType=" << Type << ";\n";
      }
    }
  }
  // Paths are single-quoted for the shell. The redirection replaces shell.html on each run.
  const std::string Command =
      "sqlite3 -html '" + DataBase + "' < '" + Script.string() + "' > '" + Output.string() + "'";
  RunShellCommand(State, Command, Output);
}

// Find gives zeros for a benchmark that did not run and Ratio turns those into 0, so a filtered
// run still prints every line. GrowthShapes[2] is the 100,000-item table.
void PrintComparisons(const TMeasureReporter& Reporter) {
  std::printf("\nComparisons:\n");
  const TMeasure List = Reporter.Find("GetItemList/" + ItemsLabel(GrowthShapes[2]));
  const TMeasure Floor = Reporter.Find("GetItemListFloor/" + ItemsLabel(GrowthShapes[2]));
  std::printf(
      "  GetItemList, one version of a %lld-item table / the same SELECT through the C API:\n"
      "    real %.3f ms / %.3f ms = %.2f, CPU %.3f ms / %.3f ms = %.2f (target <= 1.2)\n",
      static_cast<long long>(GrowthShapes[2].TotalItems()), List.Real * 1e3, Floor.Real * 1e3,
      Ratio(List.Real, Floor.Real), List.Cpu * 1e3, Floor.Cpu * 1e3, Ratio(List.Cpu, Floor.Cpu));
  const std::string Export = ItemsLabel(ExportShape) + "/versions:100";
  PrintShellComparison(
      "  ExportSoftware, 100 versions x 100 items / sqlite3 -html of the same rows:",
      Reporter.Find("ExportSoftware/" + Export), Reporter.Find("SqliteShellHtml/" + Export), 1.0);
  std::printf(
      "\nGrowth with the Items table (ms per call, real / CPU; xN = CPU against the row above):\n");
  std::printf("%10s %26s %20s %10s %32s\n", "items", "GetItemList", "floor", "ratio (CPU)",
              "ExportSoftware (10 versions)");
  // Zero at the start, so the first row's xN prints 0.0. After that, a CPU time of 0.4 ms
  // following 0.2 ms shows x2.0.
  double PreviousList = 0.0;
  double PreviousExport = 0.0;
  for (const TBenchShape& Shape : GrowthShapes) {
    const TMeasure Ours = Reporter.Find("GetItemList/" + ItemsLabel(Shape));
    const TMeasure Base = Reporter.Find("GetItemListFloor/" + ItemsLabel(Shape));
    const TMeasure Report = Reporter.Find("ExportSoftware/" + ItemsLabel(Shape) + "/versions:10");
    std::printf("%10lld %9.3f / %8.3f (x%4.1f) %9.3f / %8.3f %10.2f %11.1f / %8.1f (x%4.1f)\n",
                static_cast<long long>(Shape.TotalItems()), Ours.Real * 1e3, Ours.Cpu * 1e3,
                Ratio(Ours.Cpu, PreviousList), Base.Real * 1e3, Base.Cpu * 1e3,
                Ratio(Ours.Cpu, Base.Cpu), Report.Real * 1e3, Report.Cpu * 1e3,
                Ratio(Report.Cpu, PreviousExport));
    PreviousList = Ours.Cpu;
    PreviousExport = Report.Cpu;
  }
}

// Registration order is run order: list and floor per shape, then the export pair, then the growth
// exports. The growth exports still export product 1, which has 10 versions of 100 items at every
// shape, so only the table around it grows. The 1,000,000-item shape runs once.
void RegisterBenchmarks() {
  for (const TBenchShape& Shape : GrowthShapes) {
    const std::string Label = ItemsLabel(Shape);
    benchmark::RegisterBenchmark(("GetItemList/" + Label).c_str(), BM_GetItemList, Shape)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.2);
    benchmark::RegisterBenchmark(("GetItemListFloor/" + Label).c_str(), BM_GetItemListFloor, Shape)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.2);
  }
  const std::string Export = ItemsLabel(ExportShape) + "/versions:100";
  benchmark::RegisterBenchmark(("ExportSoftware/" + Export).c_str(), BM_ExportSoftware, ExportShape)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark(("SqliteShellHtml/" + Export).c_str(), BM_SqliteShellHtml,
                               ExportShape)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(3);
  for (const TBenchShape& Shape : GrowthShapes) {
    benchmark::RegisterBenchmark(("ExportSoftware/" + ItemsLabel(Shape) + "/versions:10").c_str(),
                                 BM_ExportSoftware, Shape)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(Shape.TotalItems() >= 1000000 ? 1 : 3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterBenchmarks();
  TMeasureReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  // Runs after every benchmark has finished, since it reads the reporter's map; the shared
  // database is closed only afterwards.
  PrintComparisons(Reporter);
  CloseDataBase();
  benchmark::Shutdown();
  return 0;
}
