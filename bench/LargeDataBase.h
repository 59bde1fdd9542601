// The large database of the reliability benchmarks: 20 products, 2,000 versions and
// 200,000 items. Product 1 has 100 versions of 1,000 items each (the export); product 2's
// first version (ID 101) has 5,000 items (the long item page); the other 95,000 items are
// spread over the remaining 1,899 versions.
#pragma once

#include <cstdint>
#include <string>

inline constexpr std::int32_t LargeExportSoftware = 1;
inline constexpr std::int32_t LargePageSoftware = 2;
inline constexpr std::int32_t LargePageVersion = 101;

// The path of the large database in BenchDataFolder(), made first when missing.
std::string LargeDataBase();
