// Bringing a snapshot up to date with the rows one connection changed: each changed row is
// read again and becomes a new document, a deleted one leaves its list, and the rest of the
// index stays as it is.
#include <algorithm>
#include <string>

#include "data/Search.h"
#include "data/SearchRows.h"

namespace {

// Numbers words from the snapshot's sorted words, adding the new ones in their place.
class TWordNumbers {
 public:
  explicit TWordNumbers(TKTSearchSnapshot& Snapshot) : FSnapshot(Snapshot) {}
  // The ranks move when a word joins in the middle of the order.
  ~TWordNumbers() {
    if (FAdded) RankSearchWords(FSnapshot);
  }
  TWordNumbers(const TWordNumbers&) = delete;
  TWordNumbers& operator=(const TWordNumbers&) = delete;

  std::uint32_t operator()(std::string_view Word) {
    std::vector<std::string>& Words = FSnapshot.Words;
    std::vector<std::uint32_t>& Order = FSnapshot.WordOrder;
    const auto Place = std::lower_bound(
        Order.begin(), Order.end(), Word,
        [&Words](std::uint32_t Number, std::string_view Text) { return Words[Number] < Text; });
    if (Place != Order.end() && Words[*Place] == Word) return *Place;
    const auto Number = static_cast<std::uint32_t>(Words.size());
    Words.emplace_back(Word);
    Order.insert(Place, Number);
    FAdded = true;
    return Number;
  }

 private:
  TKTSearchSnapshot& FSnapshot;
  bool FAdded = false;
};

// Takes Document out of the postings of its words.
void RemoveDocument(TKTSearchSnapshot& Snapshot, std::uint32_t Document) {
  for (std::size_t At = Snapshot.DocumentStart[Document]; At < Snapshot.DocumentEnd[Document];
       ++At) {
    const std::uint32_t Word = Snapshot.DocumentWords[At];
    if (Word == TKTSearchSnapshot::TextBreak) continue;
    std::vector<std::uint32_t>& Documents = Snapshot.Postings[Word];
    const auto Found = std::lower_bound(Documents.begin(), Documents.end(), Document);
    if (Found != Documents.end() && *Found == Document) Documents.erase(Found);
  }
  ++Snapshot.Replaced;
}

// The place in Order (sorted by key) where a row with Key stands or would stand.
template <typename TRow>
std::vector<std::uint32_t>::iterator OrderPlace(const std::vector<TRow>& Rows,
                                                std::vector<std::uint32_t>& Order,
                                                const TKTSearchKey& Key) {
  return std::lower_bound(Order.begin(), Order.end(), Key,
                          [&Rows](std::uint32_t Slot, const TKTSearchKey& Of) {
                            return SearchRowKey(Rows[Slot]) < Of;
                          });
}

// Puts the rows Fresh read for IDs (both by ascending ID) into their list; the IDs Fresh
// lacks were deleted.
template <typename TRow>
void ApplyRows(TKTSearchSnapshot& Snapshot, std::vector<TRow>& Rows, TKTSearchSlots& Slots,
               const std::vector<std::int64_t>& IDs, std::vector<TRow>& Fresh,
               TWordNumbers& WordNumber) {
  std::size_t Next = 0;
  for (const std::int64_t ID : IDs) {
    TRow* Now = Next < Fresh.size() && SearchRowID(Fresh[Next]) == ID ? &Fresh[Next++] : nullptr;
    const auto Found = Slots.ByID.find(static_cast<std::int32_t>(ID));
    std::uint32_t Slot = 0;
    if (Found != Slots.ByID.end()) {
      Slot = Found->second;
      TRow& Row = Rows[Slot];
      // Undone in a rolled back transaction, or only the status or type changed.
      if (Now != nullptr && SearchRowKey(*Now) == SearchRowKey(Row) &&
          SearchRowTexts(*Now) == SearchRowTexts(Row)) {
        Row = std::move(*Now);
        continue;
      }
      Slots.Order.erase(OrderPlace(Rows, Slots.Order, SearchRowKey(Row)));
      RemoveDocument(Snapshot, Slots.Documents[Slot]);
      if (Now == nullptr) {
        Slots.ByID.erase(Found);
        continue;
      }
      Row = std::move(*Now);
      Slots.Documents[Slot] = AppendSearchDocument(Snapshot, SearchRowTexts(Row), WordNumber);
    } else {
      if (Now == nullptr) continue;
      Slot = static_cast<std::uint32_t>(Rows.size());
      Rows.push_back(std::move(*Now));
      Slots.Documents.push_back(
          AppendSearchDocument(Snapshot, SearchRowTexts(Rows[Slot]), WordNumber));
      Slots.ByID.emplace(SearchRowID(Rows[Slot]), Slot);
    }
    Slots.Order.insert(OrderPlace(Rows, Slots.Order, SearchRowKey(Rows[Slot])), Slot);
  }
}

// Reads the rows of IDs (ascending) with Read, a few hundred to a statement.
template <typename TRow, typename TRead>
std::vector<TRow> ReadRows(TSQLiteDatabase& DataBase, const std::vector<std::int64_t>& IDs,
                           TRead Read) {
  constexpr std::size_t Chunk = 500;
  std::vector<TRow> Rows;
  for (std::size_t Begin = 0; Begin < IDs.size(); Begin += Chunk) {
    std::string Tail = " WHERE ID IN (";
    for (std::size_t At = Begin; At < std::min(IDs.size(), Begin + Chunk); ++At) {
      if (At > Begin) Tail += ',';
      Tail += std::to_string(IDs[At]);
    }
    Tail += ") ORDER BY ID";
    Read(DataBase, Tail, Rows);
  }
  return Rows;
}

}  // namespace

void UpdateSearchSnapshot(TSQLiteDatabase& DataBase, const TKTSearchChangedIDs& IDs,
                          TKTSearchSnapshot& Snapshot) {
  // Read before anything changes, so that a failure leaves the snapshot whole.
  auto Softwares = ReadRows<TKTSoftware>(DataBase, IDs.Softwares, ReadSearchSoftwares);
  auto Versions = ReadRows<TKTSearchVersion>(DataBase, IDs.Versions, ReadSearchVersions);
  auto Items = ReadRows<TKTSearchItem>(DataBase, IDs.Items, ReadSearchItems);
  TWordNumbers WordNumber(Snapshot);
  ApplyRows(Snapshot, Snapshot.Softwares, Snapshot.SoftwareSlots, IDs.Softwares, Softwares,
            WordNumber);
  ApplyRows(Snapshot, Snapshot.Versions, Snapshot.VersionSlots, IDs.Versions, Versions, WordNumber);
  ApplyRows(Snapshot, Snapshot.Items, Snapshot.ItemSlots, IDs.Items, Items, WordNumber);
}
