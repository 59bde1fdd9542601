// Bringing a snapshot up to date with the rows one connection changed: changed products and
// versions are read again in place; a changed item is read again into the overlay (and its
// place in the base, if it had one, is marked gone), a deleted one leaves both.
#include <algorithm>
#include <string>

#include "data/search/Search.h"
#include "data/search/SearchRows.h"

namespace {

// Replaces the rows of IDs (ascending) in Rows by Fresh's (by ascending ID); the IDs Fresh
// lacks were deleted.
template <typename TRow>
void ReplaceRows(std::vector<TRow>& Rows, const std::vector<std::int64_t>& IDs,
                 std::vector<TRow>& Fresh) {
  if (IDs.empty()) return;
  std::erase_if(Rows, [&IDs](const TRow& Row) {
    return std::binary_search(IDs.begin(), IDs.end(), std::int64_t(SearchRowID(Row)));
  });
  for (TRow& Row : Fresh) Rows.push_back(std::move(Row));
}

}  // namespace

void UpdateSearchSnapshot(IKDbConnection& DataBase, const TKTSearchChangedIDs& IDs,
                          TKTSearchSnapshot& Snapshot) {
  // Read before anything changes, so that a failure leaves the snapshot whole.
  auto Softwares = ReadSearchRowsByID<TKTSoftware>(DataBase, IDs.Softwares, ReadSearchSoftwares);
  auto Versions = ReadSearchRowsByID<TKTSearchVersion>(DataBase, IDs.Versions, ReadSearchVersions);
  auto Items = ReadSearchRowsByID<TKTSearchItem>(DataBase, IDs.Items, ReadSearchItems);
  if (!IDs.Softwares.empty() || !IDs.Versions.empty()) {
    ReplaceRows(Snapshot.Softwares, IDs.Softwares, Softwares);
    ReplaceRows(Snapshot.Versions, IDs.Versions, Versions);
    Snapshot.IndexRows();
  }
  const TKCSearchBase& Base = *Snapshot.Base;
  std::size_t Next = 0;
  for (const std::int64_t ID : IDs.Items) {
    const TKTSearchItem* Now =
        Next < Items.size() && Items[Next].Item.ID == ID ? &Items[Next++] : nullptr;
    if (const auto Position = Base.PositionOf(static_cast<std::int32_t>(ID))) {
      if (Snapshot.BaseGone.empty()) Snapshot.BaseGone.assign(Base.Count(), 0);
      Snapshot.BaseGone[*Position] = 1;
    }
    if (const auto Kept = Snapshot.OverlayKeys.find(static_cast<std::int32_t>(ID));
        Kept != Snapshot.OverlayKeys.end()) {
      Snapshot.Overlay.erase(Kept->second);
      Snapshot.OverlayKeys.erase(Kept);
    }
    if (Now == nullptr) continue;
    TKTSearchOverlayItem Row;
    Row.Fields.ID = Now->Item.ID;
    Row.Fields.SoftwareID = Now->SoftwareID;
    Row.Fields.VersionID = Now->VersionID;
    Row.Fields.Type = static_cast<std::uint8_t>(Now->Item.ItemType);
    Row.Fields.Status = static_cast<std::uint8_t>(Now->Item.Status);
    Row.Description = Now->Item.SortDescription;
    Row.Words = SearchRowWords(SearchRowTexts(*Now));
    const TKTSearchKey Key = SearchRowKey(*Now);
    Snapshot.OverlayKeys.emplace(Row.Fields.ID, Key);
    Snapshot.Overlay.emplace(Key, std::move(Row));
  }
}
