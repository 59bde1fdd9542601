// Bringing a snapshot up to date with the rows one connection changed: each changed row is
// read again and becomes a new document, a deleted one leaves its list, and the rest of the
// index stays as it is.
#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>

#include "data/search/Search.h"
#include "data/search/SearchRows.h"

namespace {

// Up to this many rows each leaves and joins a list on its own (a search of the list and a
// move of its tail); more go together, in one pass over the list.
constexpr std::size_t FewRows = 64;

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

// Numbers words from the snapshot's sorted words. New words are kept aside and join the order
// together in Finish: one pass over the order however many there are.
class TWordNumbers {
 public:
  explicit TWordNumbers(TKTSearchSnapshot& Snapshot) : FSnapshot(Snapshot) {}

  std::uint32_t operator()(std::string_view Word) {
    const std::vector<std::string>& Words = FSnapshot.Words;
    const std::vector<std::uint32_t>& Order = FSnapshot.WordOrder;
    const auto Place = std::lower_bound(
        Order.begin(), Order.end(), Word,
        [&Words](std::uint32_t Number, std::string_view Text) { return Words[Number] < Text; });
    if (Place != Order.end() && Words[*Place] == Word) return *Place;
    const auto [Found, Added] =
        FNew.try_emplace(std::string(Word), static_cast<std::uint32_t>(Words.size()));
    if (Added) FSnapshot.Words.emplace_back(Word);
    return Found->second;
  }

  void Finish() {
    if (FNew.empty()) return;
    const std::vector<std::string>& Words = FSnapshot.Words;
    const auto ByText = [&Words](std::uint32_t A, std::uint32_t B) { return Words[A] < Words[B]; };
    std::vector<std::uint32_t> Joining;
    for (const auto& [Word, Number] : FNew) Joining.push_back(Number);
    std::sort(Joining.begin(), Joining.end(), ByText);
    std::vector<std::uint32_t> Order;
    Order.reserve(FSnapshot.WordOrder.size() + Joining.size());
    std::merge(FSnapshot.WordOrder.begin(), FSnapshot.WordOrder.end(), Joining.begin(),
               Joining.end(), std::back_inserter(Order), ByText);
    FSnapshot.WordOrder.swap(Order);
    RankSearchWords(FSnapshot);
  }

 private:
  TKTSearchSnapshot& FSnapshot;
  std::unordered_map<std::string, std::uint32_t> FNew;
};

// The documents the changes replace, taken out of their words' postings together in Finish:
// one pass over each word's list, however many of its documents go.
class TReplacedDocuments {
 public:
  explicit TReplacedDocuments(TKTSearchSnapshot& Snapshot) : FSnapshot(Snapshot) {}

  void Add(std::uint32_t Document) {
    FDocuments.push_back(Document);
    for (std::size_t At = FSnapshot.DocumentStart[Document]; At < FSnapshot.DocumentEnd[Document];
         ++At) {
      if (FSnapshot.DocumentWords[At] != TKTSearchSnapshot::TextBreak)
        FWords.push_back(FSnapshot.DocumentWords[At]);
    }
  }

  void Finish() {
    std::sort(FDocuments.begin(), FDocuments.end());
    std::sort(FWords.begin(), FWords.end());
    FWords.erase(std::unique(FWords.begin(), FWords.end()), FWords.end());
    for (const std::uint32_t Word : FWords) {
      std::vector<std::uint32_t>& Postings = FSnapshot.Postings[Word];
      if (FDocuments.size() > FewRows) {
        std::erase_if(Postings, [this](std::uint32_t Document) {
          return std::binary_search(FDocuments.begin(), FDocuments.end(), Document);
        });
        continue;
      }
      for (const std::uint32_t Document : FDocuments) {
        const auto Found = std::lower_bound(Postings.begin(), Postings.end(), Document);
        if (Found != Postings.end() && *Found == Document) Postings.erase(Found);
      }
    }
    FSnapshot.Replaced += FDocuments.size();
  }

 private:
  TKTSearchSnapshot& FSnapshot;
  std::vector<std::uint32_t> FDocuments;
  std::vector<std::uint32_t> FWords;
};

// Puts the rows Fresh read for IDs (both by ascending ID) into their list; the IDs Fresh
// lacks were deleted. A few rows leave and join the list's order one by one, many in one
// pass each.
template <typename TRow>
void ApplyRows(TKTSearchSnapshot& Snapshot, std::vector<TRow>& Rows, TKTSearchSlots& Slots,
               const std::vector<std::int64_t>& IDs, std::vector<TRow>& Fresh,
               TWordNumbers& WordNumber, TReplacedDocuments& Replaced) {
  const bool Few = IDs.size() <= FewRows;
  std::vector<std::uint32_t> Leaving;
  std::vector<std::uint32_t> Joining;
  const auto Leave = [&](std::uint32_t Slot) {
    if (Few)
      Slots.Order.erase(OrderPlace(Rows, Slots.Order, SearchRowKey(Rows[Slot])));
    else
      Leaving.push_back(Slot);
  };
  const auto Join = [&](std::uint32_t Slot) {
    if (Few)
      Slots.Order.insert(OrderPlace(Rows, Slots.Order, SearchRowKey(Rows[Slot])), Slot);
    else
      Joining.push_back(Slot);
  };
  std::size_t Next = 0;
  for (const std::int64_t ID : IDs) {
    TRow* Now = Next < Fresh.size() && SearchRowID(Fresh[Next]) == ID ? &Fresh[Next++] : nullptr;
    const auto Found = Slots.ByID.find(static_cast<std::int32_t>(ID));
    if (Found != Slots.ByID.end()) {
      const std::uint32_t Slot = Found->second;
      TRow& Row = Rows[Slot];
      // Undone in a rolled back transaction, or only the status or type changed.
      if (Now != nullptr && SearchRowKey(*Now) == SearchRowKey(Row) &&
          SearchRowTexts(*Now) == SearchRowTexts(Row)) {
        Row = std::move(*Now);
        continue;
      }
      Leave(Slot);
      Replaced.Add(Slots.Documents[Slot]);
      if (Now == nullptr) {
        Slots.ByID.erase(Found);
        continue;
      }
      Row = std::move(*Now);
      Slots.Documents[Slot] = AppendSearchDocument(Snapshot, SearchRowTexts(Row), WordNumber);
      Join(Slot);
    } else if (Now != nullptr) {
      const auto Slot = static_cast<std::uint32_t>(Rows.size());
      Rows.push_back(std::move(*Now));
      Slots.Documents.push_back(
          AppendSearchDocument(Snapshot, SearchRowTexts(Rows[Slot]), WordNumber));
      Slots.ByID.emplace(SearchRowID(Rows[Slot]), Slot);
      Join(Slot);
    }
  }
  if (Few) return;
  std::sort(Leaving.begin(), Leaving.end());
  std::erase_if(Slots.Order, [&Leaving](std::uint32_t Slot) {
    return std::binary_search(Leaving.begin(), Leaving.end(), Slot);
  });
  const auto ByKey = [&Rows](std::uint32_t A, std::uint32_t B) {
    return SearchRowKey(Rows[A]) < SearchRowKey(Rows[B]);
  };
  std::sort(Joining.begin(), Joining.end(), ByKey);
  std::vector<std::uint32_t> Order;
  Order.reserve(Slots.Order.size() + Joining.size());
  std::merge(Slots.Order.begin(), Slots.Order.end(), Joining.begin(), Joining.end(),
             std::back_inserter(Order), ByKey);
  Slots.Order.swap(Order);
}

// Reads the rows of IDs (ascending) with Read, a few hundred to a statement.
template <typename TRow, typename TRead>
std::vector<TRow> ReadRows(IKDbConnection& DataBase, const std::vector<std::int64_t>& IDs,
                           TRead Read) {
  constexpr std::size_t Chunk = 500;
  std::vector<TRow> Rows;
  for (std::size_t Begin = 0; Begin < IDs.size(); Begin += Chunk) {
    // The IDs are parameters :I0, :I1...
    std::string Tail = " WHERE ID IN (";
    for (std::size_t At = Begin; At < std::min(IDs.size(), Begin + Chunk); ++At) {
      const std::string Name = ":I" + std::to_string(At - Begin);
      if (At > Begin) Tail += ',';
      Tail += Name;
      DataBase.AddParamInt(Name, IDs[At]);
    }
    Tail += ") ORDER BY ID";
    Read(DataBase, Tail, Rows);
  }
  return Rows;
}

}  // namespace

void UpdateSearchSnapshot(IKDbConnection& DataBase, const TKTSearchChangedIDs& IDs,
                          TKTSearchSnapshot& Snapshot) {
  // Read before anything changes, so that a failure leaves the snapshot whole.
  auto Softwares = ReadRows<TKTSoftware>(DataBase, IDs.Softwares, ReadSearchSoftwares);
  auto Versions = ReadRows<TKTSearchVersion>(DataBase, IDs.Versions, ReadSearchVersions);
  auto Items = ReadRows<TKTSearchItem>(DataBase, IDs.Items, ReadSearchItems);
  TWordNumbers WordNumber(Snapshot);
  TReplacedDocuments Replaced(Snapshot);
  ApplyRows(Snapshot, Snapshot.Softwares, Snapshot.SoftwareSlots, IDs.Softwares, Softwares,
            WordNumber, Replaced);
  ApplyRows(Snapshot, Snapshot.Versions, Snapshot.VersionSlots, IDs.Versions, Versions, WordNumber,
            Replaced);
  ApplyRows(Snapshot, Snapshot.Items, Snapshot.ItemSlots, IDs.Items, Items, WordNumber, Replaced);
  Replaced.Finish();
  WordNumber.Finish();
}
