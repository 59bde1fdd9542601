#include "data/search/Search.h"

#include <glib.h>

#include <algorithm>
#include <unordered_set>

#include "data/search/SearchCache.h"
#include "data/search/SearchRows.h"

namespace {

bool HasBit(unsigned Bits, std::uint8_t Ordinal) {
  return Bits == 0 || (Ordinal < 8 * sizeof(Bits) && (Bits & (1u << Ordinal)) != 0);
}

// The filters, turned into sets of product and version IDs.
struct TFilters {
  TFilters(const TKTSearchSnapshot& Snapshot, const TKTSearchQuery& Query) : FQuery(Query) {
    if (!Query.Products.empty()) {
      for (std::size_t Slot = 0; Slot < Snapshot.Softwares.size(); ++Slot) {
        const std::vector<std::string>& Words = Snapshot.SoftwareWords[Slot].First;
        if (std::any_of(Query.Products.begin(), Query.Products.end(),
                        [&Words](const auto& Phrase) { return PhraseMatches(Phrase, Words); }))
          SoftwareIDs.insert(Snapshot.Softwares[Slot].ID);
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

  bool Owner(std::int32_t SoftwareID, std::int32_t VersionID, std::uint8_t Status) const {
    return (FQuery.Products.empty() || SoftwareIDs.count(SoftwareID) != 0) &&
           (FQuery.Versions.empty() || VersionIDs.count(VersionID) != 0) &&
           HasBit(FQuery.Statuses, Status);
  }
  // Type, version and number filters ask for items (and versions); a product has neither.
  bool Software(const TKTSoftware& Row) const {
    return FQuery.Types == 0 && FQuery.Versions.empty() && FQuery.ItemIDs.empty() &&
           Owner(Row.ID, 0, static_cast<std::uint8_t>(Row.Status));
  }
  bool Version(const TKTSearchVersion& Row) const {
    return FQuery.Types == 0 && FQuery.ItemIDs.empty() &&
           Owner(Row.SoftwareID, Row.Version.ID, static_cast<std::uint8_t>(Row.Version.Status));
  }
  bool Item(const TKTSearchItemFields& Row) const {
    return HasBit(FQuery.Types, Row.Type) &&
           (FQuery.ItemIDs.empty() || std::find(FQuery.ItemIDs.begin(), FQuery.ItemIDs.end(),
                                                Row.ID) != FQuery.ItemIDs.end()) &&
           Owner(Row.SoftwareID, Row.VersionID, Row.Status);
  }

  const TKTSearchQuery& FQuery;
  std::unordered_set<std::int32_t> SoftwareIDs;
  std::unordered_set<std::int32_t> VersionIDs;
};

// A row kept with its words: every phrase must begin, word by word, a run of one of its texts.
bool WordsMatch(const TKTSearchRowWords& Words, const TKTSearchQuery& Query) {
  return std::all_of(Query.Phrases.begin(), Query.Phrases.end(), [&Words](const auto& Phrase) {
    return PhraseMatches(Phrase, Words.First) || PhraseMatches(Phrase, Words.Second);
  });
}

// The base's items that hold every word of the query, its phrases in order: a flag for each.
std::vector<std::uint8_t> BaseMatches(const TKCSearchBase& Base, const TKTSearchQuery& Query) {
  std::vector<std::uint8_t> Candidates(Base.Count(), 1);
  std::vector<std::uint8_t> Flags;
  for (const auto& Phrase : Query.Phrases) {
    std::vector<TKTSearchWordRange> Ranges;
    for (const std::string& Word : Phrase) {
      Ranges.push_back(Base.WordsWithPrefix(Word));
      Flags.assign(Candidates.size(), 0);
      for (std::uint32_t Number = Ranges.back().Low; Number < Ranges.back().High; ++Number) {
        for (const std::uint32_t Position : Base.Postings(Number)) {
          if (Position >= Flags.size()) throw EKSearchDamaged();
          Flags[Position] = 1;
        }
      }
      for (std::size_t Position = 0; Position < Candidates.size(); ++Position)
        Candidates[Position] &= Flags[Position];
    }
    if (Ranges.size() < 2) continue;
    // The postings only say that each word is somewhere in the item.
    for (std::uint32_t Position = 0; Position < Candidates.size(); ++Position) {
      if (Candidates[Position] && !Base.PhraseStandsIn(Position, Ranges)) Candidates[Position] = 0;
    }
  }
  return Candidates;
}

// Filled where it lies in the list: moving a row costs as much as making it.
void SetResultItem(TKTSearchItem& Row, const TKTSearchItemFields& Fields) {
  Row.Item.ID = Fields.ID;
  Row.SoftwareID = Fields.SoftwareID;
  Row.VersionID = Fields.VersionID;
  Row.Item.ItemType = static_cast<TKTItemType>(Fields.Type);
  Row.Item.Status = static_cast<TKTStatus>(Fields.Status);
}

TKTSearchKey FieldsKey(const TKTSearchItemFields& Fields) {
  return {Fields.SoftwareID, Fields.VersionID, Fields.ID};
}

// Reads the notes of the items from the database (the index holds descriptions).
void ReadItemTexts(IKDbConnection& DataBase, std::vector<TKTSearchItem>& Items) {
  const std::size_t Count = Items.size();
  if (Count == 0) return;
  std::vector<std::int64_t> IDs;
  IDs.reserve(Count);
  for (std::size_t At = 0; At < Count; ++At) IDs.push_back(Items[At].Item.ID);
  std::sort(IDs.begin(), IDs.end());
  IDs.erase(std::unique(IDs.begin(), IDs.end()), IDs.end());
  const auto Rows = ReadSearchRowsByID<TKTSearchItem>(DataBase, IDs, ReadSearchItems);
  for (std::size_t At = 0; At < Count; ++At) {
    TKTItem& Item = Items[At].Item;
    const auto Found = std::lower_bound(
        Rows.begin(), Rows.end(), Item.ID,
        [](const TKTSearchItem& Row, std::int32_t ID) { return Row.Item.ID < ID; });
    if (Found == Rows.end() || Found->Item.ID != Item.ID) continue;
    Item.Notes = Found->Item.Notes;
  }
}

}  // namespace

const TKTSoftware* TKTSearchSnapshot::FindSoftware(std::int32_t ID) const {
  const auto Found = SoftwareByID.find(ID);
  return Found == SoftwareByID.end() ? nullptr : &Softwares[Found->second];
}

const TKTSearchVersion* TKTSearchSnapshot::FindVersion(std::int32_t ID) const {
  const auto Found = VersionByID.find(ID);
  return Found == VersionByID.end() ? nullptr : &Versions[Found->second];
}

bool TKTSearchSnapshot::VersionShown(std::int32_t SoftwareID) const {
  return FindSoftware(SoftwareID) != nullptr;
}

bool TKTSearchSnapshot::ItemShown(std::int32_t SoftwareID, std::int32_t VersionID) const {
  const TKTSearchVersion* Version = FindVersion(VersionID);
  return Version != nullptr && Version->SoftwareID == SoftwareID && VersionShown(SoftwareID);
}

void TKTSearchSnapshot::IndexRows() {
  std::sort(Softwares.begin(), Softwares.end(),
            [](const TKTSoftware& A, const TKTSoftware& B) { return A.ID < B.ID; });
  std::sort(Versions.begin(), Versions.end(),
            [](const TKTSearchVersion& A, const TKTSearchVersion& B) {
              return SearchRowKey(A) < SearchRowKey(B);
            });
  SoftwareWords.clear();
  VersionWords.clear();
  SoftwareByID.clear();
  VersionByID.clear();
  for (std::uint32_t Slot = 0; Slot < Softwares.size(); ++Slot) {
    SoftwareWords.push_back(SearchRowWords(SearchRowTexts(Softwares[Slot])));
    SoftwareByID.emplace(Softwares[Slot].ID, Slot);
  }
  for (std::uint32_t Slot = 0; Slot < Versions.size(); ++Slot) {
    VersionWords.push_back(SearchRowWords(SearchRowTexts(Versions[Slot])));
    VersionByID.emplace(Versions[Slot].Version.ID, Slot);
  }
}

std::shared_ptr<TKTSearchSnapshot> BuildSearchSnapshot(IKDbConnection& DataBase) {
  auto Snapshot = std::make_shared<TKTSearchSnapshot>();
  ReadSearchSoftwares(DataBase, " ORDER BY ID", Snapshot->Softwares);
  ReadSearchVersions(DataBase, " ORDER BY SoftwareID, ID", Snapshot->Versions);
  Snapshot->IndexRows();
  Snapshot->Base = TKCSearchBase::Build(DataBase);
  return Snapshot;
}

namespace {

// The items among the base's Candidates and the overlay's rows that the query matches, in the
// list's order: both are in it, and are merged. Visit takes the item's fields and a function
// that gives its short description, read only when it is called.
template <typename TVisit>
void VisitHits(const TKTSearchSnapshot& Data, const TKTSearchQuery& Asked,
               const std::vector<std::uint8_t>& Candidates, const TVisit& Visit) {
  const TFilters Filters(Data, Asked);
  const auto Wanted = [&](const TKTSearchItemFields& Row) {
    return Filters.Item(Row) && Data.ItemShown(Row.SoftwareID, Row.VersionID);
  };
  const TKCSearchBase& Base = *Data.Base;
  auto Changed = Data.Overlay.begin();
  const auto ChangedBefore = [&](const TKTSearchKey* Key) {
    for (; Changed != Data.Overlay.end() && (Key == nullptr || Changed->first < *Key); ++Changed) {
      const TKTSearchOverlayItem& Row = Changed->second;
      if (WordsMatch(Row.Words, Asked) && Wanted(Row.Fields))
        Visit(Row.Fields, [&Row] { return std::string_view(Row.Description); });
    }
  };
  for (std::uint32_t Position = 0; Position < Candidates.size(); ++Position) {
    if (!Candidates[Position] || Data.BaseItemGone(Position)) continue;
    const TKTSearchItemFields& Row = Base.Item(Position);
    if (!Wanted(Row)) continue;
    const TKTSearchKey Key = FieldsKey(Row);
    ChangedBefore(&Key);
    Visit(Row, [&Base, Position] { return Base.Description(Position); });
  }
  ChangedBefore(nullptr);
}

}  // namespace

void ForEachSearchHit(const TKTSearchSnapshot& Data, const TKTSearchQuery& Asked,
                      const TKTSearchHitVisit& Visit) {
  if (Asked.Empty()) return;
  VisitHits(Data, Asked, BaseMatches(*Data.Base, Asked),
            [&](const TKTSearchItemFields& Row, const auto& Description) {
              Visit(Data, Row, Description());
            });
}

TKTSearchResult FindInSnapshot(IKDbConnection& DataBase,
                               std::shared_ptr<const TKTSearchSnapshot> Snapshot,
                               TKTSearchQuery Query, std::size_t ItemsKept) {
  TKTSearchResult Result;
  Result.Snapshot = std::move(Snapshot);
  Result.Query = std::move(Query);
  const TKTSearchSnapshot& Data = *Result.Snapshot;
  const TKTSearchQuery& Asked = Result.Query;
  if (Asked.Empty()) return Result;

  const TFilters Filters(Data, Asked);
  for (std::size_t Slot = 0; Slot < Data.Softwares.size(); ++Slot) {
    if (WordsMatch(Data.SoftwareWords[Slot], Asked) && Filters.Software(Data.Softwares[Slot]))
      Result.Softwares.push_back(Slot);
  }
  for (std::size_t Slot = 0; Slot < Data.Versions.size(); ++Slot) {
    const TKTSearchVersion& Row = Data.Versions[Slot];
    if (WordsMatch(Data.VersionWords[Slot], Asked) && Filters.Version(Row) &&
        Data.VersionShown(Row.SoftwareID))
      Result.Versions.push_back(Slot);
  }
  const std::vector<std::uint8_t> Candidates = BaseMatches(*Data.Base, Asked);
  // Room for every item kept at once: a search that matches most items would otherwise move
  // them all several times as the list grows.
  Result.Items.reserve(std::min(
      static_cast<std::size_t>(std::count(Candidates.begin(), Candidates.end(), std::uint8_t(1))) +
          Data.Overlay.size(),
      ItemsKept));
  VisitHits(Data, Asked, Candidates, [&](const TKTSearchItemFields& Row, const auto& Description) {
    // Past the rows kept, an item is only counted: a word in most of 200,000 items would
    // otherwise make as many rows the page never shows.
    if (Result.ItemCount++ >= ItemsKept) return;
    SetResultItem(Result.Items.emplace_back(), Row);
    Result.Items.back().Item.SortDescription = Description();
  });
  ReadItemTexts(DataBase, Result.Items);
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
      (FSnapshot->Softwares.size() + FSnapshot->Versions.size() + FSnapshot->Base->Count()) / 4));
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

TKCSearch::TPrepared TKCSearch::PrepareSnapshot(const std::string& FileName,
                                                std::optional<TKTSearchFileMark> Before) {
  TPrepared Prepared;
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
    // Searched where it lies in the file from here: the built bytes are let go.
    if (auto Mapped = ReadSearchCache(FileName, *After)) Prepared.Snapshot = std::move(Mapped);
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
  // The file's mark is read here, after the generation and before anything this connection
  // writes next: a kept index matching it holds exactly the rows of this moment, whenever the
  // thread gets to read it.
  auto Before = ReadSearchFileMark(DataBase.FileName());
  FChanges = std::make_shared<TKCSearchChanges>(SIZE_MAX);
  DataBase.AddRowListener(FChanges);
  FPreparing = std::async(std::launch::async, &TKCSearch::PrepareSnapshot, DataBase.FileName(),
                          std::move(Before));
}

bool TKCSearch::PrepareWhenStale(IKDbConnection& DataBase) {
  if (Preparing()) return false;
  TakePrepared();
  if (FSnapshot && FSnapshot->Base->Intact()) {
    const TGeneration Now = CurrentGeneration(DataBase);
    if (Now == FGeneration || Updatable(Now)) return false;
  }
  if (DataBase.FileName().empty() || DataBase.InTransaction()) return false;
  FSnapshot.reset();
  FChanges.reset();
  FKept.reset();
  Prepare(DataBase);
  return FPreparing.valid();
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

bool TKCSearch::Updatable(const TGeneration& Now) const {
  if (!FSnapshot || !FChanges || Now.Connection != FGeneration.Connection ||
      Now.FileName != FGeneration.FileName || Now.DataVersion != FGeneration.DataVersion ||
      !FChanges->Complete(Now.Changes - FGeneration.Changes))
    return false;
  // The overlay is searched row by row: once it outgrows a small file's few rows and a tenth
  // of the base, a fresh base costs less than carrying it.
  const std::size_t Changed = FSnapshot->Overlay.size();
  return Changed <= 1024 || Changed <= FSnapshot->Base->Count() / 10;
}

bool TKCSearch::Update(IKDbConnection& DataBase, const TGeneration& Now) {
  if (!Updatable(Now)) return false;
  // A result still holds the snapshot: it keeps what it was built on.
  if (FSnapshot.use_count() > 1) FSnapshot = std::make_shared<TKTSearchSnapshot>(*FSnapshot);
  try {
    UpdateSearchSnapshot(DataBase, FChanges->Take(), *FSnapshot);
  } catch (const EKSearchDamaged&) {
    // The cache file the base lies in is damaged: the rows are read anew.
    FSnapshot.reset();
    return false;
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
  // A cache file changed under the mapped base (another program cut or wrote it) is not read.
  if (FSnapshot && !FSnapshot->Base->Intact()) {
    FSnapshot.reset();
    FChanges.reset();
    FKept.reset();
  }
  if (FSnapshot && Now == FGeneration) return;
  if (!Update(DataBase, Now) && !LoadKept(DataBase)) Build(DataBase);
  FGeneration = Now;
  // Rows read inside a transaction may yet be rolled back, and a rollback is neither heard
  // nor counted: the next search reads everything.
  if (DataBase.InTransaction()) FGeneration = TGeneration();
}

TKTSearchResult TKCSearch::Find(IKDbConnection& DataBase, std::string_view Query,
                                std::size_t ItemsKept) {
  Refresh(DataBase);
  try {
    return FindInSnapshot(DataBase, FSnapshot, ParseSearchQuery(Query), ItemsKept);
  } catch (const EKSearchDamaged&) {
    // Only a cache file changed behind the checks gets here: read every row instead.
    Build(DataBase);
    FGeneration = CurrentGeneration(DataBase);
    if (DataBase.InTransaction()) FGeneration = TGeneration();
    return FindInSnapshot(DataBase, FSnapshot, ParseSearchQuery(Query), ItemsKept);
  }
}

void TKCSearch::FindEach(IKDbConnection& DataBase, std::string_view Query,
                         const TKTSearchHitVisit& Visit) {
  Refresh(DataBase);
  const TKTSearchQuery Asked = ParseSearchQuery(Query);
  bool Visited = false;
  try {
    // Every hit is given as it is found: the bytes they come from are all checked first.
    FSnapshot->Base->Bytes();
    ForEachSearchHit(*FSnapshot, Asked,
                     [&](const TKTSearchSnapshot& Data, const TKTSearchItemFields& Item,
                         std::string_view Description) {
                       Visited = true;
                       Visit(Data, Item, Description);
                     });
  } catch (const EKSearchDamaged&) {
    // Damage found once hits were given cannot be mended without giving them twice.
    if (Visited) throw;
    Build(DataBase);
    FGeneration = CurrentGeneration(DataBase);
    if (DataBase.InTransaction()) FGeneration = TGeneration();
    ForEachSearchHit(*FSnapshot, Asked, Visit);
  }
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
