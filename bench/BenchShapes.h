// The database shapes the benchmarks compare on.
#pragma once

#include "BenchDataBase.h"

// One product with 100 versions of 100 items each: the export comparison.
inline constexpr TBenchShape ExportShape{1, 100, 100};

// 1,000 to 1,000,000 items, every product with 10 versions of 100 items: how the statements
// grow with the table.
inline constexpr TBenchShape GrowthShapes[] = {
    {1, 10, 100}, {10, 10, 100}, {100, 10, 100}, {1000, 10, 100}};
