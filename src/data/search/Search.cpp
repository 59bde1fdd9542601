#include "data/search/Search.h"

#include <glib.h>

#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "data/search/SearchCache.h"
#include "data/search/SearchRows.h"

namespace {

// Words to dense numbers, in order of first sight; looked up without making a string.
class TWordTable {
 public:
  TWordTable() : FSlots(1 << 12, 0) {}

  std::uint32_t Number(std::string_view Word) {
    const std::size_t Mask = FSlots.size() - 1;
    for (std::size_t Slot = std::hash<std::string_view>()(Word) & Mask;; Slot = (Slot + 1) & Mask) {
      const std::uint32_t Entry = FSlots[Slot];
      if (Entry == 0) {
        FWords.emplace_back(Word);
        FSlots[Slot] = static_cast<std::uint32_t>(FWords.size());
        if (FWords.size() * 2 > FSlots.size()) Grow();
        return static_cast<std::uint32_t>(FWords.size() - 1);
      }
      if (FWords[Entry - 1] == Word) return Entry - 1;
    }
  }
  std::vector<std::string>& Words() { return FWords; }

 private:
  void Grow() {
    std::vector<std::uint32_t> Slots(FSlots.size() * 2, 0);
    const std::size_t Mask = Slots.size() - 1;
    for (std::uint32_t Entry = 1; Entry <= FWords.size(); ++Entry) {
      std::size_t Slot = std::hash<std::string_view>()(FWords[Entry - 1]) & Mask;
      while (Slots[Slot] != 0) Slot = (Slot + 1) & Mask;
      Slots[Slot] = Entry;
    }
    FSlots.swap(Slots);
  }

  std::vector<std::uint32_t> FSlots;  // 0 free, else the word's number + 1
  std::vector<std::string> FWords;
};

// Gives Rows slots in their order and each its document.
template <typename TRow, typename TWordNumber>
void IndexList(TKTSearchSnapshot& Snapshot, const std::vector<TRow>& Rows, TKTSearchSlots& Slots,
               TWordNumber& WordNumber) {
  Slots.Order.resize(Rows.size());
  std::iota(Slots.Order.begin(), Slots.Order.end(), 0u);
  Slots.Documents.reserve(Rows.size());
  Slots.ByID.reserve(Rows.size());
  for (std::uint32_t Slot = 0; Slot < Rows.size(); ++Slot) {
    Slots.Documents.push_back(
        AppendSearchDocument(Snapshot, SearchRowTexts(Rows[Slot]), WordNumber));
    Slots.ByID.emplace(SearchRowID(Rows[Slot]), Slot);
  }
}

void BuildIndex(TKTSearchSnapshot& Snapshot) {
  TWordTable WordIDs;
  const std::size_t Count =
      Snapshot.Softwares.size() + Snapshot.Versions.size() + Snapshot.Items.size();
  Snapshot.DocumentStart.reserve(Count);
  Snapshot.DocumentEnd.reserve(Count);
  // About one word in six bytes of text: one allocation instead of many copies.
  std::size_t TextBytes = 0;
  const auto CountBytes = [&TextBytes](const auto& Rows) {
    for (const auto& Row : Rows) {
      const TKTSearchTexts Texts = SearchRowTexts(Row);
      TextBytes += Texts.first.size() + Texts.second.size() + 6;
    }
  };
  CountBytes(Snapshot.Softwares);
  CountBytes(Snapshot.Versions);
  CountBytes(Snapshot.Items);
  Snapshot.DocumentWords.reserve(TextBytes / 6);
  const auto WordNumber = [&WordIDs](std::string_view Word) { return WordIDs.Number(Word); };
  IndexList(Snapshot, Snapshot.Softwares, Snapshot.SoftwareSlots, WordNumber);
  IndexList(Snapshot, Snapshot.Versions, Snapshot.VersionSlots, WordNumber);
  IndexList(Snapshot, Snapshot.Items, Snapshot.ItemSlots, WordNumber);

  Snapshot.Words = std::move(WordIDs.Words());
  const std::vector<std::string>& Words = Snapshot.Words;
  Snapshot.WordOrder.resize(Words.size());
  std::iota(Snapshot.WordOrder.begin(), Snapshot.WordOrder.end(), 0u);
  std::sort(Snapshot.WordOrder.begin(), Snapshot.WordOrder.end(),
            [&Words](std::uint32_t A, std::uint32_t B) { return Words[A] < Words[B]; });
  RankSearchWords(Snapshot);
}

// The words that begin with Prefix: a range of positions in the sorted Words.
struct TWordRange {
  std::uint32_t Low = 0;
  std::uint32_t High = 0;
  // One comparison: below Low wraps round to a large number.
  bool Holds(std::uint32_t Word) const { return Word - Low < High - Low; }
};

TWordRange WordsWithPrefix(const TKTSearchSnapshot& Snapshot, const std::string& Prefix) {
  const std::vector<std::string>& Words = Snapshot.Words;
  const auto Begin = Snapshot.WordOrder.begin();
  const auto End = Snapshot.WordOrder.end();
  auto Word = std::lower_bound(
      Begin, End, Prefix,
      [&Words](std::uint32_t Number, const auto& Text) { return Words[Number] < Text; });
  TWordRange Range;
  Range.Low = static_cast<std::uint32_t>(Word - Begin);
  while (Word != End && Words[*Word].starts_with(Prefix)) ++Word;
  Range.High = static_cast<std::uint32_t>(Word - Begin);
  return Range;
}

// Keeps the flags of the documents that hold a word of Range.
void KeepDocuments(const TKTSearchSnapshot& Snapshot, TWordRange Range,
                   std::vector<std::uint8_t>& Candidates) {
  std::vector<std::uint8_t> Flags(Candidates.size(), 0);
  for (std::uint32_t Rank = Range.Low; Rank < Range.High; ++Rank) {
    for (const std::uint32_t Doc : Snapshot.Postings[Snapshot.WordOrder[Rank]]) Flags[Doc] = 1;
  }
  for (std::size_t Doc = 0; Doc < Candidates.size(); ++Doc) Candidates[Doc] &= Flags[Doc];
}

bool HasBit(unsigned Bits, std::uint8_t Ordinal) {
  return Bits == 0 || (Ordinal < 8 * sizeof(Bits) && (Bits & (1u << Ordinal)) != 0);
}

// The filters, turned into sets of product and version IDs.
struct TFilters {
  TFilters(const TKTSearchSnapshot& Snapshot, const TKTSearchQuery& Query) : FQuery(Query) {
    if (!Query.Products.empty()) {
      for (const std::uint32_t Slot : Snapshot.SoftwareSlots.Order) {
        const TKTSoftware& Software = Snapshot.Softwares[Slot];
        std::vector<std::string> Words;
        for (const TKTSearchWord& Word : SearchWords(Software.SoftwareName))
          Words.push_back(Word.Folded);
        if (std::any_of(Query.Products.begin(), Query.Products.end(),
                        [&Words](const auto& Phrase) { return PhraseMatches(Phrase, Words); }))
          SoftwareIDs.insert(Software.ID);
      }
    }
    if (!Query.Versions.empty()) {
      for (const std::uint32_t Slot : Snapshot.VersionSlots.Order) {
        const TKTSearchVersion& Row = Snapshot.Versions[Slot];
        const std::string Folded = FoldSearchText(Row.Version.VersionString);
        if (std::find(Query.Versions.begin(), Query.Versions.end(), Folded) != Query.Versions.end())
          VersionIDs.insert(Row.Version.ID);
      }
    }
  }

  bool Owner(std::int32_t SoftwareID, std::int32_t VersionID, TKTStatus Status) const {
    return (FQuery.Products.empty() || SoftwareIDs.count(SoftwareID) != 0) &&
           (FQuery.Versions.empty() || VersionIDs.count(VersionID) != 0) &&
           HasBit(FQuery.Statuses, Status);
  }
  // Type, version and number filters ask for items (and versions); a product has neither.
  bool Software(const TKTSoftware& Row) const {
    return FQuery.Types == 0 && FQuery.Versions.empty() && FQuery.ItemIDs.empty() &&
           Owner(Row.ID, 0, Row.Status);
  }
  bool Version(const TKTSearchVersion& Row) const {
    return FQuery.Types == 0 && FQuery.ItemIDs.empty() &&
           Owner(Row.SoftwareID, Row.Version.ID, Row.Version.Status);
  }
  bool Item(const TKTSearchItem& Row) const {
    return HasBit(FQuery.Types, Row.Item.ItemType) &&
           (FQuery.ItemIDs.empty() || std::find(FQuery.ItemIDs.begin(), FQuery.ItemIDs.end(),
                                                Row.Item.ID) != FQuery.ItemIDs.end()) &&
           Owner(Row.SoftwareID, Row.VersionID, Row.Item.Status);
  }

  const TKTSearchQuery& FQuery;
  std::unordered_set<std::int32_t> SoftwareIDs;
  std::unordered_set<std::int32_t> VersionIDs;
};

// A phrase of several words must stand in one text, in order; the postings only say that each
// word is somewhere in the document.
bool PhraseStandsIn(const TKTSearchSnapshot& Snapshot, std::size_t Doc,
                    const std::vector<TWordRange>& Phrase) {
  const std::uint32_t* Words = Snapshot.DocumentWords.data();
  const std::uint32_t* Ranks = Snapshot.WordRank.data();
  // The break between the texts has no rank: a number no range holds.
  const auto Rank = [Ranks](std::uint32_t Word) {
    return Word == TKTSearchSnapshot::TextBreak ? Word : Ranks[Word];
  };
  const std::size_t Size = Phrase.size();
  const TWordRange First = Phrase.front();
  const std::size_t End = Snapshot.DocumentEnd[Doc];
  for (std::size_t Start = Snapshot.DocumentStart[Doc]; Start + Size <= End; ++Start) {
    if (!First.Holds(Rank(Words[Start]))) continue;
    std::size_t Index = 1;
    while (Index < Size && Phrase[Index].Holds(Rank(Words[Start + Index]))) ++Index;
    if (Index == Size) return true;
  }
  return false;
}

}  // namespace

const TKTSoftware* TKTSearchSnapshot::FindSoftware(std::int32_t ID) const {
  const auto Found = SoftwareSlots.ByID.find(ID);
  return Found == SoftwareSlots.ByID.end() ? nullptr : &Softwares[Found->second];
}

const TKTSearchVersion* TKTSearchSnapshot::FindVersion(std::int32_t ID) const {
  const auto Found = VersionSlots.ByID.find(ID);
  return Found == VersionSlots.ByID.end() ? nullptr : &Versions[Found->second];
}

bool TKTSearchSnapshot::Shown(const TKTSearchVersion& Row) const {
  return FindSoftware(Row.SoftwareID) != nullptr;
}

bool TKTSearchSnapshot::Shown(const TKTSearchItem& Row) const {
  const TKTSearchVersion* Version = FindVersion(Row.VersionID);
  return Version != nullptr && Version->SoftwareID == Row.SoftwareID && Shown(*Version);
}

std::shared_ptr<TKTSearchSnapshot> BuildSearchSnapshot(IKDbConnection& DataBase) {
  auto Snapshot = std::make_shared<TKTSearchSnapshot>();
  ReadSearchSoftwares(DataBase, " ORDER BY ID", Snapshot->Softwares);
  ReadSearchVersions(DataBase, " ORDER BY SoftwareID, ID", Snapshot->Versions);
  // Read in row order and sorted here: the table has no index to sort by.
  ReadSearchItems(DataBase, "", Snapshot->Items);
  std::sort(Snapshot->Items.begin(), Snapshot->Items.end(),
            [](const TKTSearchItem& A, const TKTSearchItem& B) {
              return SearchRowKey(A) < SearchRowKey(B);
            });
  BuildIndex(*Snapshot);
  return Snapshot;
}

TKTSearchResult FindInSnapshot(std::shared_ptr<const TKTSearchSnapshot> Snapshot,
                               TKTSearchQuery Query) {
  TKTSearchResult Result;
  Result.Snapshot = std::move(Snapshot);
  Result.Query = std::move(Query);
  const TKTSearchSnapshot& Data = *Result.Snapshot;
  const TKTSearchQuery& Asked = Result.Query;
  if (Asked.Empty()) return Result;

  std::vector<std::uint8_t> Candidates(Data.DocumentCount(), 1);
  std::vector<std::vector<TWordRange>> LongPhrases;
  for (const auto& Phrase : Asked.Phrases) {
    std::vector<TWordRange> Ranges;
    for (const std::string& Word : Phrase) {
      Ranges.push_back(WordsWithPrefix(Data, Word));
      KeepDocuments(Data, Ranges.back(), Candidates);
    }
    if (Ranges.size() > 1) LongPhrases.push_back(std::move(Ranges));
  }
  const auto Matches = [&](const TKTSearchSlots& Slots, std::uint32_t Slot) {
    const std::uint32_t Doc = Slots.Documents[Slot];
    return Candidates[Doc] &&
           std::all_of(LongPhrases.begin(), LongPhrases.end(),
                       [&](const auto& Phrase) { return PhraseStandsIn(Data, Doc, Phrase); });
  };

  const TFilters Filters(Data, Asked);
  for (const std::uint32_t Slot : Data.SoftwareSlots.Order) {
    if (Matches(Data.SoftwareSlots, Slot) && Filters.Software(Data.Softwares[Slot]))
      Result.Softwares.push_back(Slot);
  }
  for (const std::uint32_t Slot : Data.VersionSlots.Order) {
    if (Matches(Data.VersionSlots, Slot) && Filters.Version(Data.Versions[Slot]) &&
        Data.Shown(Data.Versions[Slot]))
      Result.Versions.push_back(Slot);
  }
  for (const std::uint32_t Slot : Data.ItemSlots.Order) {
    if (Matches(Data.ItemSlots, Slot) && Filters.Item(Data.Items[Slot]) &&
        Data.Shown(Data.Items[Slot]))
      Result.Items.push_back(Slot);
  }
  return Result;
}

TKCSearch::TGeneration TKCSearch::CurrentGeneration(IKDbConnection& DataBase) {
  TGeneration Generation;
  Generation.Connection = &DataBase;
  Generation.FileName = DataBase.FileName();
  Generation.DataVersion = DataBase.DataVersion();
  Generation.Changes = DataBase.TotalChanges();
  return Generation;
}

TKCSearch::~TKCSearch() {
  if (FPreparing.valid()) FPreparing.wait();
}

void TKCSearch::Adopt(IKDbConnection& DataBase, std::shared_ptr<TKTSearchSnapshot> Snapshot) {
  FSnapshot = std::move(Snapshot);
  // Following more changed rows than a quarter of the rows costs about what a build does.
  FChanges = std::make_shared<TKCSearchChanges>(std::max<std::size_t>(
      1024,
      (FSnapshot->Softwares.size() + FSnapshot->Versions.size() + FSnapshot->Items.size()) / 4));
  DataBase.AddRowListener(FChanges);
}

void TKCSearch::Build(IKDbConnection& DataBase) {
  FSnapshot.reset();
  FChanges.reset();
  auto Snapshot = BuildSearchSnapshot(DataBase);
  ++FBuilds;
  FKept.reset();
  Adopt(DataBase, std::move(Snapshot));
}

bool TKCSearch::LoadKept(IKDbConnection& DataBase) {
  // Rows this connection wrote but did not commit are not in the file's mark.
  if (FSnapshot || DataBase.InTransaction()) return false;
  const auto Mark = ReadSearchFileMark(DataBase.FileName());
  if (!Mark) return false;
  auto Snapshot = ReadSearchCache(DataBase.FileName(), *Mark);
  if (!Snapshot) return false;
  ++FLoads;
  FKept = Mark;
  Adopt(DataBase, std::move(Snapshot));
  return true;
}

TKCSearch::TPrepared TKCSearch::PrepareSnapshot(const std::string& FileName) {
  TPrepared Prepared;
  const auto Before = ReadSearchFileMark(FileName);
  if (Before) Prepared.Snapshot = ReadSearchCache(FileName, *Before);
  if (Prepared.Snapshot) {
    Prepared.Kept = Before;
    return Prepared;
  }
  Prepared.Snapshot = BuildSearchSnapshotOfFile(FileName);
  Prepared.Built = true;
  // Kept only when nobody wrote while the rows were read: the mark then names what was read.
  const auto After = ReadSearchFileMark(FileName);
  if (!Before || !After || !(*Before == *After)) return Prepared;
  try {
    WriteSearchCache(FileName, *After, *Prepared.Snapshot);
    Prepared.Kept = After;
  } catch (const std::exception& Error) {
    g_message("The search index was not kept: %s", Error.what());
  }
  return Prepared;
}

void TKCSearch::Prepare(IKDbConnection& DataBase) {
  if (FSnapshot || FPreparing.valid() || DataBase.FileName().empty()) return;
  // Whatever this connection changes from now on is heard and read again once the result is
  // taken; another program's write makes that search build anew (PRAGMA data_version).
  FPreparedGeneration = CurrentGeneration(DataBase);
  if (DataBase.InTransaction()) FPreparedGeneration = TGeneration();
  FChanges = std::make_shared<TKCSearchChanges>(SIZE_MAX);
  DataBase.AddRowListener(FChanges);
  FPreparing = std::async(std::launch::async, &TKCSearch::PrepareSnapshot, DataBase.FileName());
}

void TKCSearch::TakePrepared() {
  if (!FPreparing.valid()) return;
  try {
    TPrepared Prepared = FPreparing.get();
    FSnapshot = std::move(Prepared.Snapshot);
    FGeneration = FPreparedGeneration;
    FKept = Prepared.Kept;
    if (Prepared.Built)
      ++FBuilds;
    else
      ++FLoads;
  } catch (const std::exception& Error) {
    // The search then reads the rows itself and meets the same failure there, if it lasts.
    g_message("The search index could not be prepared: %s", Error.what());
    FChanges.reset();
  }
}

bool TKCSearch::Update(IKDbConnection& DataBase, const TGeneration& Now) {
  if (!FSnapshot || !FChanges || Now.Connection != FGeneration.Connection ||
      Now.FileName != FGeneration.FileName || Now.DataVersion != FGeneration.DataVersion ||
      !FChanges->Complete(Now.Changes - FGeneration.Changes))
    return false;
  // Replaced documents are dead weight in every search: once they outnumber the live ones
  // (and are more than a small file's few), start afresh.
  const std::size_t Replaced = FSnapshot->Replaced;
  if (Replaced > 1024 && Replaced > FSnapshot->DocumentCount() - Replaced) return false;
  // A result still holds the snapshot: it keeps what it was built on.
  if (FSnapshot.use_count() > 1) FSnapshot = std::make_shared<TKTSearchSnapshot>(*FSnapshot);
  try {
    UpdateSearchSnapshot(DataBase, FChanges->Take(), *FSnapshot);
  } catch (...) {
    // The changes taken are lost with it: the next search reads everything.
    FSnapshot.reset();
    throw;
  }
  return true;
}

void TKCSearch::Refresh(IKDbConnection& DataBase) {
  TakePrepared();
  // Taken before reading: a write during the build makes the next search look again.
  const TGeneration Now = CurrentGeneration(DataBase);
  if (FSnapshot && Now == FGeneration) return;
  if (!Update(DataBase, Now) && !LoadKept(DataBase)) Build(DataBase);
  FGeneration = Now;
  // Rows read inside a transaction may yet be rolled back, and a rollback is neither heard
  // nor counted: the next search reads everything.
  if (DataBase.InTransaction()) FGeneration = TGeneration();
}

TKTSearchResult TKCSearch::Find(IKDbConnection& DataBase, std::string_view Query) {
  Refresh(DataBase);
  return FindInSnapshot(FSnapshot, ParseSearchQuery(Query));
}

bool TKCSearch::Keep(IKDbConnection& DataBase) {
  TakePrepared();
  if (!FSnapshot || DataBase.InTransaction()) return false;
  // The file's mark before and after bringing the index up to date: equal, nobody wrote
  // meanwhile and the index is the file's rows at that mark.
  const auto Before = ReadSearchFileMark(DataBase.FileName());
  if (!Before) return false;
  const TGeneration Now = CurrentGeneration(DataBase);
  if (!(Now == FGeneration)) {
    if (!Update(DataBase, Now)) return false;
    FGeneration = Now;
  }
  const auto After = ReadSearchFileMark(DataBase.FileName());
  if (!After || !(*Before == *After) || FKept == After) return false;
  try {
    WriteSearchCache(DataBase.FileName(), *After, *FSnapshot);
  } catch (const std::exception& Error) {
    g_message("The search index was not kept: %s", Error.what());
    return false;
  }
  FKept = After;
  return true;
}
