// How far the work has come: item counts per version of one software and open items per
// software, each read with one grouped query so a page or the tree costs one statement
// however many versions or products there are.
#pragma once

#include <array>
#include <cstdint>
#include <map>

struct TKTVersionCounts {
  std::int32_t Needs = 0;
  std::int32_t Bugs = 0;
  std::int32_t Fixed = 0;
  std::int32_t Finished = 0;
  std::int32_t All = 0;
};

// The counts of the items of SoftwareID by VersionID; a version without items is absent.
std::map<std::int32_t, TKTVersionCounts> GetVersionCounts(std::int32_t SoftwareID);

// The waiting and processing items of each software by SoftwareID, of those its pages show
// (under a version of that software); a software without open items is absent.
std::map<std::int32_t, std::int32_t> GetOpenItemCounts();

// The items of one version counted by type (rows: need, bug, fixed) and status (columns:
// waiting, processing, finished).
using TKTItemCounts = std::array<std::array<std::int32_t, 3>, 3>;
TKTItemCounts GetItemCounts(std::int32_t SoftwareID, std::int32_t VersionID);
