// Ordwell on a large database (20 products, 2,000 versions, 200,000 items): opening it and
// reading the tree, the version page of a product with 100 versions, the page of a version
// with 5,000 items, and the report of a product with 100 versions x 1,000 items. The peak
// resident set of the process is printed at the end.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "BenchDataBase.h"
#include "LargeDataBase.h"
#include "browser/PageBuilders.h"
#include "data/DataAccess.h"
#include "data/sqlite/DataBase.h"

namespace {

// The database opened as the program opens it, with the aggregate over it.
void Open(const std::string& Path) {
  GlobalDataBase = std::make_unique<TSQLiteDatabase>(Path);
  GlobalDataAccess = std::make_shared<TKCDataAccess>();
}

void Close() {
  GlobalDataAccess.reset();
  CloseDataBase();
}

void BM_OpenAndTree(benchmark::State& State) {
  const std::string Path = LargeDataBase();
  for (auto _ : State) {
    Open(Path);
    TKTSoftwares Softwares;
    GlobalDataAccess->GetSoftwares()->GetSoftwareList(Softwares);
    benchmark::DoNotOptimize(Softwares.data());
    if (Softwares.size() != 20) State.SkipWithError("the tree does not have 20 products");
    Close();
  }
}

void BM_VersionsPage100(benchmark::State& State) {
  Open(LargeDataBase());
  std::size_t Bytes = 0;
  for (auto _ : State) Bytes = BuildVersionsPage(LargePageSoftware).size();
  State.counters["page_bytes"] = static_cast<double>(Bytes);
  Close();
}

void BM_ItemsPage5000(benchmark::State& State) {
  Open(LargeDataBase());
  std::size_t Bytes = 0;
  for (auto _ : State) Bytes = BuildItemsPage(LargePageSoftware, LargePageVersion, itAll).size();
  State.counters["page_bytes"] = static_cast<double>(Bytes);
  Close();
}

void BM_Export100x1000(benchmark::State& State) {
  Open(LargeDataBase());
  const auto Report = std::filesystem::path(BenchDataFolder()) / "reports" / "large.html";
  std::filesystem::create_directories(Report.parent_path());
  for (auto _ : State) {
    State.PauseTiming();
    std::filesystem::remove(Report);
    State.ResumeTiming();
    if (GlobalDataAccess->GetSoftwares()->ExportSoftware(LargeExportSoftware, Report.string()) !=
        erDone) {
      State.SkipWithError("export failed");
    }
  }
  State.counters["report_bytes"] = static_cast<double>(std::filesystem::file_size(Report));
  Close();
}

}  // namespace

BENCHMARK(BM_OpenAndTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VersionsPage100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsPage5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export100x1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  std::printf("peak resident set of this process: %.1f MB\n",
              static_cast<double>(Usage.ru_maxrss) / 1024.0);
  return 0;
}
