// How far the work has come: item counts per version of one software and open items per
// software, each read with one grouped query so a page or the tree costs one statement
// however many versions or products there are.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>

class TKDbTable;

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

// The one rule for which stored types and statuses a count or a group of items holds: the
// ordinal a column of the current row counts as is what the item-list statement's
// "ItemType=%d" matches, an INTEGER or a REAL with that whole value (1.0, as another tool may
// store it); NULL, a text, a blob or any other REAL counts as none. The counts made in SQL
// ("SUM(ItemType=0)", "Status IN (0,1)") compare the same way.
std::optional<std::int64_t> CountedOrdinal(const TKDbTable& Table, int Column);

// Adds Count items of the stored Type and Status (CountedOrdinal's) to Counts:
// values the program does not know, or none, are not counted (the stored values, not the
// row's: 257 is no bug, though a row keeps its low byte).
void CountItem(std::optional<std::int64_t> Type, std::optional<std::int64_t> Status,
               TKTItemCounts& Counts, std::int32_t Count = 1);
