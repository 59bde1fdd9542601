/*
 * Gathers the row IDs that a connection's change notices name for the main schema's Items,
 * versions and software tables. It counts every notice it hears, so Complete can weigh that count
 * against the connection's own change count. Take hands over the IDs sorted and without repeats,
 * and then starts counting from zero.
 */
#include "data/search/SearchChanges.h"

#include <algorithm>

#include "base/AsciiText.h"

namespace {

void SortUnique(std::vector<std::int64_t>& IDs) {
  std::sort(IDs.begin(), IDs.end());
  IDs.erase(std::unique(IDs.begin(), IDs.end()), IDs.end());
}

}  // namespace

void TKCSearchChanges::RowChanged(std::string_view Schema, std::string_view Table,
                                  std::int64_t RowID) {
  ++FHeard;
  // Every notice is counted, even one for another schema or table. Once more than FLimit IDs are
  // kept, nothing more is kept, and Complete stays false until Take.
  if (!SameTextAscii(Schema, "main") || FKept > FLimit) return;
  // The tables' ID is their row ID (INTEGER PRIMARY KEY).
  std::vector<std::int64_t>* IDs = SameTextAscii(Table, "Items")      ? &FIDs.Items
                                   : SameTextAscii(Table, "versions") ? &FIDs.Versions
                                   : SameTextAscii(Table, "software") ? &FIDs.Softwares
                                                                      : nullptr;
  if (IDs == nullptr) return;
  IDs->push_back(RowID);
  ++FKept;
}

bool TKCSearchChanges::Complete(std::int64_t Changes) const {
  return !FClosed && FKept <= FLimit && FHeard >= Changes;
}

TKTSearchChangedIDs TKCSearchChanges::Take() {
  TKTSearchChangedIDs IDs = std::move(FIDs);
  FIDs = {};
  FHeard = 0;
  FKept = 0;
  // A row changed twice was pushed twice; here it is left once.
  SortUnique(IDs.Softwares);
  SortUnique(IDs.Versions);
  SortUnique(IDs.Items);
  return IDs;
}
