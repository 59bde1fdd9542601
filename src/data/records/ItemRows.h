// The rows of the table Items read in place: a long list (a page of 10,000 items) is written
// out as it is read, without a copy of every text first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "data/db/Table.h"
#include "data/records/DataType.h"
#include "data/records/Progress.h"

// An item as its row holds it; the texts are the row's own, valid until the next row.
struct TKTItemRow {
  std::int32_t ID = 0;
  std::string_view Notes;
  std::string_view SortDescription;
  TKTItemType ItemType = itNeed;
  TDateTime CreatedTime = 0.0;
  TKTStatus Status = stWaiting;
};

// The columns of a statement over Items, looked up once.
class TKTItemColumns {
 public:
  explicit TKTItemColumns(const TKDbTable& Table);
  // The current row; counted into Counts, when given, as GetItemCounts counts it.
  TKTItemRow Read(const TKDbTable& Table, TKTItemCounts* Counts = nullptr) const;

 private:
  int FSortDescription, FNotes, FCreatedTime, FStatus, FItemType, FID;
};

// The statement that lists a version's items, of one type unless ItemType is itAll.
std::string ItemListStatement(std::int32_t SoftwareID, std::int32_t VersionID,
                              TKTItemType ItemType);

// Hands each item GetItemList lists, in its order, to Visit. Raises what the SQLite layer
// raises.
void VisitItemList(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType,
                   const std::function<void(const TKTItemRow&)>& Visit);

// Hands each item of the version to Visit, as VisitItemList with itAll, and counts them as
// GetItemCounts does: a page that lists every item gets its counts from the same pass.
TKTItemCounts VisitAllItems(std::int32_t SoftwareID, std::int32_t VersionID,
                            const std::function<void(const TKTItemRow&)>& Visit);
