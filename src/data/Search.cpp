/*
 * Builds an in-memory word index over the product, version and item rows and answers searches from
 * it. BuildSearchSnapshot reads the three tables into a snapshot. BuildIndex then numbers every
 * folded word, records for each word the ascending list of documents that hold it, and stores each
 * document's words in text order. FindInSnapshot narrows all documents to those holding a word for
 * each query prefix, checks multi-word phrases against the stored word order, then applies the
 * product, version, status and type filters. TKCSearch keeps one snapshot and rebuilds it when the
 * connection, file, data_version or change count differs from the last build.
 */
#include "data/Search.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "data/Repository.h"
#include "data/SearchText.h"

namespace {

// Rows arrive in ID order, so Softwares ends sorted by ID and the product document numbers follow
// that order.
void ReadSoftwares(TSQLiteDatabase& DataBase, TKTSoftwares& Softwares) {
  auto Table =
      DataBase.GetTable("SELECT ID, SoftwareName, Notes, Status FROM software ORDER BY ID");
  for (; !Table->Eof(); Table->Next()) {
    TKTSoftware& Software = Softwares.emplace_back();
    Software.ID = ToInt32(Table->FieldAsInteger(0));
    Software.SoftwareName = Table->FieldAsString(1);
    Software.Notes = Table->FieldAsString(2);
    Software.Status = ToStatus(Table->FieldAsInteger(3));
  }
}

// Versions are grouped by product, then by ID, which is the owner-then-ID order the snapshot
// keeps.
void ReadVersions(TSQLiteDatabase& DataBase, std::vector<TKTSearchVersion>& Versions) {
  auto Table = DataBase.GetTable(
      "SELECT ID, SoftwareID, VersionString, VersionName, Status FROM versions "
      "ORDER BY SoftwareID, ID");
  for (; !Table->Eof(); Table->Next()) {
    TKTSearchVersion& Row = Versions.emplace_back();
    Row.Version.ID = ToInt32(Table->FieldAsInteger(0));
    Row.SoftwareID = ToInt32(Table->FieldAsInteger(1));
    Row.Version.VersionString = Table->FieldAsString(2);
    Row.Version.VersionName = Table->FieldAsString(3);
    Row.Version.Status = ToStatus(Table->FieldAsInteger(4));
  }
}

// Read in row order and sorted here: the table has no index to sort by.
void ReadItems(TSQLiteDatabase& DataBase, std::vector<TKTSearchItem>& Items) {
  auto Table = DataBase.GetTable(
      "SELECT ID, SoftwareID, VersionID, SortDescription, Notes, ItemType, Status FROM Items");
  for (; !Table->Eof(); Table->Next()) {
    TKTSearchItem& Row = Items.emplace_back();
    Row.Item.ID = ToInt32(Table->FieldAsInteger(0));
    Row.SoftwareID = ToInt32(Table->FieldAsInteger(1));
    Row.VersionID = ToInt32(Table->FieldAsInteger(2));
    Row.Item.SortDescription = Table->FieldAsString(3);
    Row.Item.Notes = Table->FieldAsString(4);
    Row.Item.ItemType = ToItemType(Table->FieldAsInteger(5));
    Row.Item.Status = ToStatus(Table->FieldAsInteger(6));
  }
  // Items are sorted by product, then version, then ID; for example (1,2,7) comes before (1,3,4),
  // which comes before (2,0,1).
  std::sort(Items.begin(), Items.end(), [](const TKTSearchItem& A, const TKTSearchItem& B) {
    return std::tie(A.SoftwareID, A.VersionID, A.Item.ID) <
           std::tie(B.SoftwareID, B.VersionID, B.Item.ID);
  });
}

// The two searched texts of document Doc.
std::pair<std::string_view, std::string_view> DocumentTexts(const TKTSearchSnapshot& Snapshot,
                                                            std::size_t Doc) {
  // Document numbers run through products, then versions, then items. With 2 products and 3
  // versions, document 4 is version 2 and document 5 is item 0. Doc must be below the total count.
  if (Doc < Snapshot.Softwares.size()) {
    const TKTSoftware& Software = Snapshot.Softwares[Doc];
    return {Software.SoftwareName, Software.Notes};
  }
  Doc -= Snapshot.Softwares.size();
  if (Doc < Snapshot.Versions.size()) {
    const TKTVersion& Version = Snapshot.Versions[Doc].Version;
    return {Version.VersionString, Version.VersionName};
  }
  const TKTItem& Item = Snapshot.Items[Doc - Snapshot.Versions.size()].Item;
  return {Item.SortDescription, Item.Notes};
}

// Words to dense numbers, in order of first sight; looked up without making a string.
class TWordTable {
 public:
  // Starts with 4096 slots. The size stays a power of two, so a hash masked by size - 1 always
  // picks a valid slot.
  TWordTable() : FSlots(1 << 12, 0) {}

  // Probes linearly from the hashed slot until it finds the word or a free slot. A new word gets
  // the next number, so the first word is 0 and is stored as 1 in its slot. Growing once the table
  // is over half full keeps a free slot, so the probe always ends.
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
  // Doubles the slots and reinserts every word under its existing number; only the slots move,
  // never the numbers.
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

// Numbers documents the same way DocumentTexts does. Words are first numbered in order of first
// sight, then renumbered to their sorted positions, so that a prefix covers a contiguous range.
void BuildIndex(TKTSearchSnapshot& Snapshot) {
  TWordTable WordIDs;
  std::vector<std::vector<std::uint32_t>> Postings;
  const std::size_t Count =
      Snapshot.Softwares.size() + Snapshot.Versions.size() + Snapshot.Items.size();
  // There is one start per document plus a final end, so document Doc's words run from
  // DocumentStart[Doc] to DocumentStart[Doc + 1].
  Snapshot.DocumentStart.reserve(Count + 1);
  // About one word in six bytes of text: one allocation instead of many copies.
  std::size_t TextBytes = 0;
  for (std::size_t Doc = 0; Doc < Count; ++Doc) {
    const auto [First, Second] = DocumentTexts(Snapshot, Doc);
    // Adding 6 per document makes the reservation include at least one entry for each document's
    // TextBreak.
    TextBytes += First.size() + Second.size() + 6;
  }
  Snapshot.DocumentWords.reserve(TextBytes / 6);
  for (std::size_t Doc = 0; Doc < Count; ++Doc) {
    const auto Number = static_cast<std::uint32_t>(Doc);
    const auto Add = [&](std::string_view Word, std::size_t, std::size_t) {
      const std::uint32_t ID = WordIDs.Number(Word);
      // Word numbers are dense, so a new word's number is exactly the next postings index.
      if (ID == Postings.size()) Postings.emplace_back();
      std::vector<std::uint32_t>& Docs = Postings[ID];
      // Documents are visited in ascending order, so a word repeated within one document could
      // only repeat the last entry. Checking back() keeps each list ascending and free of
      // duplicates.
      if (Docs.empty() || Docs.back() != Number) Docs.push_back(Number);
      Snapshot.DocumentWords.push_back(ID);
    };
    Snapshot.DocumentStart.push_back(Snapshot.DocumentWords.size());
    const auto [First, Second] = DocumentTexts(Snapshot, Doc);
    ForEachSearchWord(First, Add);
    // The break stops a phrase from matching across the end of the first text into the second. It
    // is never a word position, so no range holds it.
    Snapshot.DocumentWords.push_back(TKTSearchSnapshot::TextBreak);
    ForEachSearchWord(Second, Add);
  }
  Snapshot.DocumentStart.push_back(Snapshot.DocumentWords.size());

  std::vector<std::string>& Words = WordIDs.Words();
  std::vector<std::uint32_t> Order(Words.size());
  std::iota(Order.begin(), Order.end(), 0u);
  // Sorting numbers rather than strings, and then moving each word and its postings once, puts
  // Words in byte order. Position maps an old number to its sorted place. For example, words seen
  // as tide, tables give Order [1, 0] and Position [1, 0].
  std::sort(Order.begin(), Order.end(),
            [&Words](std::uint32_t A, std::uint32_t B) { return Words[A] < Words[B]; });
  std::vector<std::uint32_t> Position(Words.size());
  Snapshot.Words.reserve(Words.size());
  Snapshot.Postings.reserve(Words.size());
  for (const std::uint32_t ID : Order) {
    Position[ID] = static_cast<std::uint32_t>(Snapshot.Words.size());
    Snapshot.Words.push_back(std::move(Words[ID]));
    Snapshot.Postings.push_back(std::move(Postings[ID]));
  }
  // DocumentWords still holds first-sight numbers; this rewrites them to sorted positions and
  // leaves TextBreak unchanged.
  for (std::uint32_t& Word : Snapshot.DocumentWords) {
    if (Word != TKTSearchSnapshot::TextBreak) Word = Position[Word];
  }
}

// The words that begin with Prefix: a range of positions in the sorted Words.
struct TWordRange {
  // High is one past the last word of the range. When Low equals High, the range is empty and
  // holds nothing.
  std::uint32_t Low = 0;
  std::uint32_t High = 0;
  // One comparison: below Low wraps round to a large number.
  bool Holds(std::uint32_t Word) const { return Word - Low < High - Low; }
};

// All words starting with Prefix sort together, right at lower_bound's place. With words tab,
// table, tables, tide and prefix tab, the range is 0 to 3. When no word has the prefix, Low equals
// High.
TWordRange WordsWithPrefix(const TKTSearchSnapshot& Snapshot, const std::string& Prefix) {
  const auto Begin = Snapshot.Words.begin();
  auto Word = std::lower_bound(Begin, Snapshot.Words.end(), Prefix);
  TWordRange Range;
  Range.Low = static_cast<std::uint32_t>(Word - Begin);
  while (Word != Snapshot.Words.end() && Word->starts_with(Prefix)) ++Word;
  Range.High = static_cast<std::uint32_t>(Word - Begin);
  return Range;
}

// Keeps the flags of the documents that hold a word of Range.
void KeepDocuments(const TKTSearchSnapshot& Snapshot, TWordRange Range,
                   std::vector<std::uint8_t>& Candidates) {
  // Flags are built fresh on each call and ANDed into Candidates, so a document survives only if
  // every word checked so far found it. An empty range clears every candidate.
  std::vector<std::uint8_t> Flags(Candidates.size(), 0);
  for (std::uint32_t Word = Range.Low; Word < Range.High; ++Word) {
    for (const std::uint32_t Doc : Snapshot.Postings[Word]) Flags[Doc] = 1;
  }
  for (std::size_t Doc = 0; Doc < Candidates.size(); ++Doc) Candidates[Doc] &= Flags[Doc];
}

bool HasBit(unsigned Bits, std::uint8_t Ordinal) {
  // A zero mask means no filter, so every value passes. An ordinal at or beyond the mask's bit
  // count never passes a nonzero mask.
  return Bits == 0 || (Ordinal < 8 * sizeof(Bits) && (Bits & (1u << Ordinal)) != 0);
}

// The filters, turned into sets of product and version IDs.
struct TFilters {
  // A product matches when any query phrase matches the folded words of its name. A version
  // matches when its folded version string equals a query entry. Each set is filled only when the
  // query lists products or versions.
  TFilters(const TKTSearchSnapshot& Snapshot, const TKTSearchQuery& Query) : FQuery(Query) {
    if (!Query.Products.empty()) {
      for (const TKTSoftware& Software : Snapshot.Softwares) {
        std::vector<std::string> Words;
        for (const TKTSearchWord& Word : SearchWords(Software.SoftwareName))
          Words.push_back(Word.Folded);
        if (std::any_of(Query.Products.begin(), Query.Products.end(),
                        [&Words](const auto& Phrase) { return PhraseMatches(Phrase, Words); }))
          SoftwareIDs.insert(Software.ID);
      }
    }
    if (!Query.Versions.empty()) {
      for (const TKTSearchVersion& Row : Snapshot.Versions) {
        const std::string Folded = FoldSearchText(Row.Version.VersionString);
        if (std::find(Query.Versions.begin(), Query.Versions.end(), Folded) != Query.Versions.end())
          VersionIDs.insert(Row.Version.ID);
      }
    }
  }

  // An empty product or version list lets any owner through. Statuses go through HasBit, so zero
  // accepts any status.
  bool Owner(std::int32_t SoftwareID, std::int32_t VersionID, TKTStatus Status) const {
    return (FQuery.Products.empty() || SoftwareIDs.count(SoftwareID) != 0) &&
           (FQuery.Versions.empty() || VersionIDs.count(VersionID) != 0) &&
           HasBit(FQuery.Statuses, Status);
  }
  // Type and version filters ask for items (and versions); a product has neither.
  bool Software(const TKTSoftware& Row) const {
    // The 0 given as the version is never looked up, because this returns false whenever Versions
    // is not empty.
    return FQuery.Types == 0 && FQuery.Versions.empty() && Owner(Row.ID, 0, Row.Status);
  }
  bool Version(const TKTSearchVersion& Row) const {
    return FQuery.Types == 0 && Owner(Row.SoftwareID, Row.Version.ID, Row.Version.Status);
  }
  bool Item(const TKTSearchItem& Row) const {
    return HasBit(FQuery.Types, Row.Item.ItemType) &&
           Owner(Row.SoftwareID, Row.VersionID, Row.Item.Status);
  }

  // Held by reference, so the query must outlive the filters, as Result.Query does in
  // FindInSnapshot.
  const TKTSearchQuery& FQuery;
  std::unordered_set<std::int32_t> SoftwareIDs;
  std::unordered_set<std::int32_t> VersionIDs;
};

// A phrase of several words must stand in one text, in order; the postings only say that each
// word is somewhere in the document.
bool PhraseStandsIn(const TKTSearchSnapshot& Snapshot, std::size_t Doc,
                    const std::vector<TWordRange>& Phrase) {
  const std::uint32_t* Words = Snapshot.DocumentWords.data();
  const std::size_t Size = Phrase.size();
  const TWordRange First = Phrase.front();
  const std::size_t End = Snapshot.DocumentStart[Doc + 1];
  // Tries each start in the document's run; Start + Size <= End keeps the phrase inside this
  // document. For example, the phrase tide tab over the words tide tables matches at the first
  // start when tables lies in the tab range.
  for (std::size_t Start = Snapshot.DocumentStart[Doc]; Start + Size <= End; ++Start) {
    if (!First.Holds(Words[Start])) continue;
    std::size_t Index = 1;
    while (Index < Size && Phrase[Index].Holds(Words[Start + Index])) ++Index;
    if (Index == Size) return true;
  }
  return false;
}

}  // namespace

// The pointer points into Softwares and lives as long as the snapshot; an unknown ID gives null.
const TKTSoftware* TKTSearchSnapshot::FindSoftware(std::int32_t ID) const {
  const auto Found = SoftwareByID.find(ID);
  return Found == SoftwareByID.end() ? nullptr : &Softwares[Found->second];
}

const TKTSearchVersion* TKTSearchSnapshot::FindVersion(std::int32_t ID) const {
  const auto Found = VersionByID.find(ID);
  return Found == VersionByID.end() ? nullptr : &Versions[Found->second];
}

// Rows are read before the ID maps and the index are built, because both refer to positions in the
// row lists. emplace keeps the first row when an ID repeats.
std::shared_ptr<const TKTSearchSnapshot> BuildSearchSnapshot(TSQLiteDatabase& DataBase) {
  auto Snapshot = std::make_shared<TKTSearchSnapshot>();
  ReadSoftwares(DataBase, Snapshot->Softwares);
  ReadVersions(DataBase, Snapshot->Versions);
  ReadItems(DataBase, Snapshot->Items);
  for (std::size_t Index = 0; Index < Snapshot->Softwares.size(); ++Index)
    Snapshot->SoftwareByID.emplace(Snapshot->Softwares[Index].ID, Index);
  for (std::size_t Index = 0; Index < Snapshot->Versions.size(); ++Index)
    Snapshot->VersionByID.emplace(Snapshot->Versions[Index].Version.ID, Index);
  BuildIndex(*Snapshot);
  return Snapshot;
}

TKTSearchResult FindInSnapshot(std::shared_ptr<const TKTSearchSnapshot> Snapshot,
                               TKTSearchQuery Query) {
  TKTSearchResult Result;
  // The query is moved into the result first, so Asked and the filters refer to the copy that is
  // returned.
  Result.Snapshot = std::move(Snapshot);
  Result.Query = std::move(Query);
  const TKTSearchSnapshot& Data = *Result.Snapshot;
  const TKTSearchQuery& Asked = Result.Query;
  // An empty query returns no matches rather than everything.
  if (Asked.Empty()) return Result;

  const std::size_t Softwares = Data.Softwares.size();
  const std::size_t Versions = Data.Versions.size();
  const std::size_t Count = Softwares + Versions + Data.Items.size();
  // Every document starts as a candidate, and each query word then narrows the set by its prefix
  // range.
  std::vector<std::uint8_t> Candidates(Count, 1);
  std::vector<std::vector<TWordRange>> LongPhrases;
  for (const auto& Phrase : Asked.Phrases) {
    std::vector<TWordRange> Ranges;
    for (const std::string& Word : Phrase) {
      Ranges.push_back(WordsWithPrefix(Data, Word));
      KeepDocuments(Data, Ranges.back(), Candidates);
    }
    // A one-word phrase is fully settled by its postings; longer phrases still need their word
    // order checked.
    if (Ranges.size() > 1) LongPhrases.push_back(std::move(Ranges));
  }
  const auto PhrasesHold = [&](std::size_t Doc) {
    return std::all_of(LongPhrases.begin(), LongPhrases.end(),
                       [&](const auto& Phrase) { return PhraseStandsIn(Data, Doc, Phrase); });
  };

  const TFilters Filters(Data, Asked);
  for (std::size_t Doc = 0; Doc < Count; ++Doc) {
    // The cheap flag test runs first, so the positional check runs only for the remaining
    // candidates.
    if (!Candidates[Doc] || !PhrasesHold(Doc)) continue;
    // Indexes are pushed in document order, so each result list is ascending within its snapshot
    // list.
    if (Doc < Softwares) {
      if (Filters.Software(Data.Softwares[Doc])) Result.Softwares.push_back(Doc);
    } else if (Doc < Softwares + Versions) {
      if (Filters.Version(Data.Versions[Doc - Softwares]))
        Result.Versions.push_back(Doc - Softwares);
    } else if (Filters.Item(Data.Items[Doc - Softwares - Versions])) {
      Result.Items.push_back(Doc - Softwares - Versions);
    }
  }
  return Result;
}

TKCSearch::TGeneration TKCSearch::CurrentGeneration(TSQLiteDatabase& DataBase) {
  TGeneration Generation;
  Generation.Handle = DataBase.Handle();
  Generation.FileName = DataBase.FileName();
  // Prefixing 0 makes an empty result parse as 0 instead of throwing. data_version changes when
  // another connection commits, while the total change count covers this connection's own writes.
  Generation.DataVersion = std::stoll("0" + DataBase.GetTableString("PRAGMA data_version"));
  Generation.Changes = sqlite3_total_changes64(DataBase.Handle());
  return Generation;
}

void TKCSearch::Refresh(TSQLiteDatabase& DataBase) {
  // Taken before reading: a write during the build makes the next search build again.
  const TGeneration Now = CurrentGeneration(DataBase);
  if (FSnapshot && Now == FGeneration) return;
  // Dropping the old snapshot first lets its memory go before the new one is built, when no result
  // still holds it. If the build throws, FSnapshot stays empty, so the next call builds again.
  FSnapshot.reset();
  FSnapshot = BuildSearchSnapshot(DataBase);
  FGeneration = Now;
}

TKTSearchResult TKCSearch::Find(TSQLiteDatabase& DataBase, std::string_view Query) {
  // Refreshes first, so the search runs on a snapshot that matches the database's current
  // generation.
  Refresh(DataBase);
  return FindInSnapshot(FSnapshot, ParseSearchQuery(Query));
}
