// Databases for the benchmarks: P products with V versions each and I items per version,
// texts of realistic lengths. Each shape is generated once and kept for later runs.
#pragma once

#include <cstdint>
#include <string>

struct TBenchShape {
  int Products;
  int Versions;  // per product
  int Items;     // per version
  std::int64_t TotalItems() const { return static_cast<std::int64_t>(Products) * Versions * Items; }
};

// The path of a database of that shape in Folder, generated first when missing.
std::string BenchDataBase(const std::string& Folder, const TBenchShape& Shape);
// Writes a new database of that shape at Path (which must not exist).
void GenerateBenchDataBase(const std::string& Path, const TBenchShape& Shape);

// The folder the benchmarks keep their databases in: $ORDWELL_BENCH_DATA, or a default
// beside the benchmark programs.
std::string BenchDataFolder();
