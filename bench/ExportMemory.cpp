// Memory of one ExportSoftware of the export benchmark's product, in a process of its own so
// that nothing else has raised its high-water mark: prints the report's size and how far
// the resident set grew above what it was before the export.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchShapes.h"
#include "data/DataAccess.h"
#include "data/sqlite/DataBase.h"

namespace {

// A field of /proc/self/status in kB: VmRSS (now) or VmHWM (peak).
long StatusKilobytes(const std::string& Field) {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  while (std::getline(Status, Line)) {
    if (Line.rfind(Field + ":", 0) == 0) return std::stol(Line.substr(Field.size() + 1));
  }
  return -1;
}

}  // namespace

int main() {
  const std::string DataBase = BenchDataBase(BenchDataFolder(), ExportShape);
  const auto Report = std::filesystem::path(BenchDataFolder()) / "reports" / "memory.html";
  std::filesystem::create_directories(Report.parent_path());
  std::filesystem::remove(Report);
  GlobalDataBase = std::make_unique<TSQLiteDatabase>(DataBase);
  auto Access = std::make_shared<TKCDataAccess>();
  const long Before = StatusKilobytes("VmRSS");
  const int Result = Access->GetSoftwares()->ExportSoftware(1, Report.string());
  const long Peak = StatusKilobytes("VmHWM");
  const double ReportMB = static_cast<double>(std::filesystem::file_size(Report)) / 1048576.0;
  const double GrowthMB = static_cast<double>(Peak - Before) / 1024.0;
  std::printf(
      "ExportSoftware memory: result %d, report %.1f MB, resident set grew %.1f MB "
      "(limit: report + 20 MB = %.1f MB) -> %s\n",
      Result, ReportMB, GrowthMB, ReportMB + 20.0, GrowthMB <= ReportMB + 20.0 ? "within" : "OVER");
  CloseDataBase();
  return 0;
}
