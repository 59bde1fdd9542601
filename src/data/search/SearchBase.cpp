/*
 * Lays out, in one block of bytes, a search index of items: a head of six counts, the items'
 * fields in list order, their positions sorted by ID, each word's postings, each item's word
 * numbers and the texts of words and descriptions. Build reads every item row, numbers its words
 * as they are first seen, renumbers them in text order and writes every part at the offsets
 * TLayout::Place gives. The constructor reads the counts back, runs Place against the buffer's
 * size and keeps a view onto each part, whether the bytes were just built or come from elsewhere.
 * The lookups then work on those views: WordsWithPrefix turns a prefix into a range of word
 * numbers, Postings gives the items holding one word, and PhraseStandsIn checks that the words
 * follow each other in an item.
 */
#include "data/search/SearchBase.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>

#include "data/search/SearchRows.h"
#include "data/search/SearchText.h"

namespace {

// Where each part lies in a base of these counts; every part starts at a multiple of 8.
struct TLayout {
  // The six counts the head stores, in this order.
  std::uint64_t Items = 0, Words = 0, TextBytes = 0, Postings = 0, ItemWords = 0,
                DescriptionBytes = 0;
  // Byte offsets of each part from the start of the base; Size is the total, rounded up.
  std::size_t ItemsAt = 0, ByIDAt = 0, PostingStartsAt = 0, WordsStartsAt = 0,
              DescriptionStartsAt = 0, TextStartsAt = 0, PostingsAt = 0, ItemWordsAt = 0,
              TextAt = 0, DescriptionsAt = 0, Size = 0;

  // The head is the six counts above, 48 bytes.
  static constexpr std::size_t HeadSize = 6 * sizeof(std::uint64_t);
  // Rounds up to a multiple of 8, for example 13 to 16, while 16 stays 16.
  static std::size_t Round(std::size_t Size) { return (Size + 7) & ~std::size_t(7); }

  // Raises EKSearchDamaged when the counts cannot lie in Available bytes.
  void Place(std::size_t Available) {
    // Each count is bounded by the bytes it would need at the least, so a damaged head is rejected
    // before it is used in the offset sums below.
    const std::uint64_t Limit = Available;
    if (Items > Limit / 16 || Words >= Limit / 8 || TextBytes > Limit || Postings > Limit / 4 ||
        ItemWords > Limit / 4 || DescriptionBytes > Limit)
      throw EKSearchDamaged();
    ItemsAt = HeadSize;
    ByIDAt = ItemsAt + Items * sizeof(TKTSearchItemFields);
    // Rounded because the 4-byte ByID entries can end off an 8-byte boundary, and the 8-byte
    // starts come next.
    PostingStartsAt = Round(ByIDAt + Items * 4);
    // Every starts table has one entry more than its count, so entry N+1 minus entry N is the
    // length of entry N's run.
    WordsStartsAt = PostingStartsAt + (Words + 1) * 8;
    DescriptionStartsAt = WordsStartsAt + (Items + 1) * 8;
    TextStartsAt = DescriptionStartsAt + (Items + 1) * 8;
    PostingsAt = TextStartsAt + (Words + 1) * 4;
    ItemWordsAt = PostingsAt + Postings * 4;
    TextAt = ItemWordsAt + ItemWords * 4;
    DescriptionsAt = TextAt + TextBytes;
    // The constructor requires this Size to equal the buffer's length exactly.
    Size = Round(DescriptionsAt + DescriptionBytes);
  }
};

// A typed view of Count elements at offset At; nothing is checked here, so At and Count must come
// from a Place that was run against Bytes.
template <typename T>
std::span<const T> Part(std::string_view Bytes, std::size_t At, std::uint64_t Count) {
  return {reinterpret_cast<const T*>(Bytes.data() + At), static_cast<std::size_t>(Count)};
}

// Skipped when empty so that no copy is made from an empty vector's data pointer.
template <typename T>
void Put(std::string& Out, std::size_t At, const std::vector<T>& Values) {
  if (!Values.empty()) std::memcpy(Out.data() + At, Values.data(), Values.size() * sizeof(T));
}

// Words to dense numbers, in order of first sight; looked up without making a string.
class TWordTable {
 public:
  // 4096 slots; the size stays a power of two so that a mask can stand in for a modulo.
  TWordTable() : FSlots(1 << 12, 0) {}

  // Linear probing from the word's hash: a free slot means the word is new and gets the next
  // number, for example "b", "a", "b" give 0, 1, 0.
  std::uint32_t Number(std::string_view Word) {
    const std::size_t Mask = FSlots.size() - 1;
    for (std::size_t Slot = std::hash<std::string_view>()(Word) & Mask;; Slot = (Slot + 1) & Mask) {
      const std::uint32_t Entry = FSlots[Slot];
      if (Entry == 0) {
        FWords.emplace_back(Word);
        FSlots[Slot] = static_cast<std::uint32_t>(FWords.size());
        // Grows once more than half of the slots are taken, which keeps probe runs short and
        // always leaves a free slot for the loop to end on.
        if (FWords.size() * 2 > FSlots.size()) Grow();
        return static_cast<std::uint32_t>(FWords.size() - 1);
      }
      if (FWords[Entry - 1] == Word) return Entry - 1;
    }
  }
  const std::vector<std::string>& Words() const { return FWords; }

 private:
  // Doubles the slots and inserts every word again under the wider mask; the numbers stay as they
  // were.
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

  // Stores number + 1 so that 0 can mean a free slot.
  std::vector<std::uint32_t> FSlots;  // 0 free, else the word's number + 1
  std::vector<std::string> FWords;
};

// Owns the bytes of a base built in memory, so that the base's views stay valid for as long as it
// is held.
class TOwnBytes : public TKCSearchBytes {
 public:
  explicit TOwnBytes(std::string Bytes) : FBytes(std::move(Bytes)) {}
  std::string_view Bytes() const override { return FBytes; }

 private:
  std::string FBytes;
};

}  // namespace

std::shared_ptr<const TKCSearchBase> TKCSearchBase::Build(IKDbConnection& DataBase) {
  // The rows in the table's order, each row's words by first-sight number; its texts are
  // dropped as soon as they are read.
  TWordTable Table;
  std::vector<TKTSearchItemFields> Rows;
  std::vector<std::uint32_t> Words;
  std::vector<std::uint64_t> Starts;
  std::string Descriptions;
  std::vector<std::uint64_t> DescriptionStarts;
  // Only the word is kept; the two positions ForEachSearchWord passes are not needed here.
  const auto Add = [&](std::string_view Word, std::size_t, std::size_t) {
    Words.push_back(Table.Number(Word));
  };
  VisitSearchItems(DataBase, "", [&](const TKTSearchItem& Row) {
    TKTSearchItemFields& Fields = Rows.emplace_back();
    Fields.ID = Row.Item.ID;
    Fields.SoftwareID = Row.SoftwareID;
    Fields.VersionID = Row.VersionID;
    Fields.Type = static_cast<std::uint8_t>(Row.Item.ItemType);
    Fields.Status = static_cast<std::uint8_t>(Row.Item.Status);
    // Starts[Row] and DescriptionStarts[Row] mark where the row's words and description begin; the
    // entries pushed after the loop close the last row.
    Starts.push_back(Words.size());
    DescriptionStarts.push_back(Descriptions.size());
    Descriptions += Row.Item.SortDescription;
    ForEachSearchWord(Row.Item.SortDescription, Add);
    // A break between description and notes, so that no phrase is matched across the two texts.
    Words.push_back(TextBreak);
    ForEachSearchWord(Row.Item.Notes, Add);
  });
  Starts.push_back(Words.size());
  DescriptionStarts.push_back(Descriptions.size());

  // The list's order: by product, version, then ID.
  std::vector<std::uint32_t> Order(Rows.size());
  // Order[Position] is the row read that goes at Position in the list's order.
  std::iota(Order.begin(), Order.end(), 0u);
  const auto Key = [&Rows](std::uint32_t Row) {
    return std::tuple(Rows[Row].SoftwareID, Rows[Row].VersionID, Rows[Row].ID);
  };
  std::sort(Order.begin(), Order.end(),
            [&Key](std::uint32_t A, std::uint32_t B) { return Key(A) < Key(B); });
  // Words numbered in text order.
  const std::vector<std::string>& Seen = Table.Words();
  std::vector<std::uint32_t> Sorted(Seen.size());
  std::iota(Sorted.begin(), Sorted.end(), 0u);
  std::sort(Sorted.begin(), Sorted.end(),
            [&Seen](std::uint32_t A, std::uint32_t B) { return Seen[A] < Seen[B]; });
  // Maps a first-sight number to its place in text order; for example, seen "b" then "a" gives
  // Sorted {1, 0} and Rank {1, 0}, so "a" becomes word 0.
  std::vector<std::uint32_t> Rank(Seen.size());
  for (std::uint32_t At = 0; At < Sorted.size(); ++At) Rank[Sorted[At]] = At;

  TLayout Layout;
  Layout.Items = Rows.size();
  Layout.Words = Seen.size();
  for (const std::string& Word : Seen) Layout.TextBytes += Word.size();
  Layout.ItemWords = Words.size();
  Layout.DescriptionBytes = Descriptions.size();
  // Each word's postings: counted, then filled, walking the items in the list's order.
  std::vector<std::uint64_t> PostingStarts(Seen.size() + 1, 0);
  // The last position each word was posted for, so that a word repeated in one item is posted
  // once.
  std::vector<std::uint32_t> Last(Seen.size(), UINT32_MAX);
  // Walks the items in list order, so every word's postings come out in rising position order;
  // both passes go through it, and each resets Last first.
  const auto EachWord = [&](const auto& Visit) {
    std::fill(Last.begin(), Last.end(), UINT32_MAX);
    for (std::uint32_t Position = 0; Position < Order.size(); ++Position) {
      const std::uint32_t Row = Order[Position];
      for (std::uint64_t At = Starts[Row]; At < Starts[Row + 1]; ++At) {
        if (Words[At] == TextBreak) continue;
        const std::uint32_t Word = Rank[Words[At]];
        if (Last[Word] == Position) continue;
        Last[Word] = Position;
        Visit(Word, Position);
      }
    }
  };
  // Counts into entry Word + 1; the running sum then turns counts into starts, for example {0, 2,
  // 1} into {0, 2, 3}.
  EachWord([&](std::uint32_t Word, std::uint32_t) { ++PostingStarts[Word + 1]; });
  std::partial_sum(PostingStarts.begin(), PostingStarts.end(), PostingStarts.begin());
  Layout.Postings = PostingStarts.back();
  // Placed against half the address space, so that absurd counts are rejected before the buffer is
  // allocated.
  Layout.Place(SIZE_MAX / 2);
  // Positions, word numbers and text offsets are stored in 32 bits.
  if (Layout.Words >= UINT32_MAX || Layout.TextBytes >= UINT32_MAX || Rows.size() >= UINT32_MAX)
    throw std::runtime_error("The search index cannot hold so many words");

  std::string Out(Layout.Size, '\0');
  const std::uint64_t Head[] = {Layout.Items,    Layout.Words,     Layout.TextBytes,
                                Layout.Postings, Layout.ItemWords, Layout.DescriptionBytes};
  std::memcpy(Out.data(), Head, sizeof(Head));
  {
    // The fields in list order, since positions in the base are places in this list.
    std::vector<TKTSearchItemFields> Items;
    Items.reserve(Rows.size());
    for (const std::uint32_t Row : Order) Items.push_back(Rows[Row]);
    Put(Out, Layout.ItemsAt, Items);
    // Positions sorted by item ID, which is what PositionOf searches.
    std::vector<std::uint32_t> ByID(Rows.size());
    std::iota(ByID.begin(), ByID.end(), 0u);
    std::sort(ByID.begin(), ByID.end(),
              [&Items](std::uint32_t A, std::uint32_t B) { return Items[A].ID < Items[B].ID; });
    Put(Out, Layout.ByIDAt, ByID);
  }
  Put(Out, Layout.PostingStartsAt, PostingStarts);
  {
    std::vector<std::uint32_t> Postings(Layout.Postings);
    // One cursor per word at the start of its postings; the second pass moves each cursor as it
    // fills.
    std::vector<std::uint64_t> Next(PostingStarts.begin(), PostingStarts.end() - 1);
    EachWord(
        [&](std::uint32_t Word, std::uint32_t Position) { Postings[Next[Word]++] = Position; });
    Put(Out, Layout.PostingsAt, Postings);
  }
  {
    std::vector<std::uint64_t> ItemStarts;
    std::vector<std::uint32_t> ItemWords;
    ItemStarts.reserve(Rows.size() + 1);
    ItemWords.reserve(Words.size());
    // Each item's words under their text-order numbers, with the break kept, for PhraseStandsIn.
    for (const std::uint32_t Row : Order) {
      ItemStarts.push_back(ItemWords.size());
      for (std::uint64_t At = Starts[Row]; At < Starts[Row + 1]; ++At)
        ItemWords.push_back(Words[At] == TextBreak ? TextBreak : Rank[Words[At]]);
    }
    ItemStarts.push_back(ItemWords.size());
    Put(Out, Layout.WordsStartsAt, ItemStarts);
    Put(Out, Layout.ItemWordsAt, ItemWords);
  }
  {
    std::vector<std::uint32_t> TextStarts;
    TextStarts.reserve(Sorted.size() + 1);
    std::size_t At = Layout.TextAt;
    // Words are written in text order, and the offsets are relative to the start of the text part.
    for (const std::uint32_t Word : Sorted) {
      TextStarts.push_back(static_cast<std::uint32_t>(At - Layout.TextAt));
      std::memcpy(Out.data() + At, Seen[Word].data(), Seen[Word].size());
      At += Seen[Word].size();
    }
    TextStarts.push_back(static_cast<std::uint32_t>(At - Layout.TextAt));
    Put(Out, Layout.TextStartsAt, TextStarts);
  }
  {
    std::vector<std::uint64_t> Placed;
    Placed.reserve(Rows.size() + 1);
    std::size_t At = Layout.DescriptionsAt;
    // Descriptions are laid out again in list order, so that Description(Position) reads one run.
    for (const std::uint32_t Row : Order) {
      Placed.push_back(At - Layout.DescriptionsAt);
      const std::size_t Size = DescriptionStarts[Row + 1] - DescriptionStarts[Row];
      std::memcpy(Out.data() + At, Descriptions.data() + DescriptionStarts[Row], Size);
      At += Size;
    }
    Placed.push_back(At - Layout.DescriptionsAt);
    Put(Out, Layout.DescriptionStartsAt, Placed);
  }
  auto Owner = std::make_shared<TOwnBytes>(std::move(Out));
  // The view is taken from the owner after the move, so it points into the bytes the base keeps
  // alive.
  const std::string_view Bytes = Owner->Bytes();
  return std::make_shared<TKCSearchBase>(std::move(Owner), Bytes);
}

TKCSearchBase::TKCSearchBase(std::shared_ptr<const TKCSearchBytes> Owner, std::string_view Bytes)
    : FOwner(std::move(Owner)), FBytes(Bytes) {
  // The head and the 8-byte tables are read in place, so the buffer must start on an 8-byte
  // boundary.
  if (Bytes.size() < TLayout::HeadSize || reinterpret_cast<std::uintptr_t>(Bytes.data()) % 8 != 0)
    throw EKSearchDamaged();
  // Only the head goes to Verify here; words and descriptions go to it as they are read, and Bytes
  // sends the whole buffer.
  FOwner->Verify(Bytes.data(), TLayout::HeadSize);
  std::uint64_t Head[6];
  std::memcpy(Head, Bytes.data(), sizeof(Head));
  TLayout Layout;
  Layout.Items = Head[0];
  Layout.Words = Head[1];
  Layout.TextBytes = Head[2];
  Layout.Postings = Head[3];
  Layout.ItemWords = Head[4];
  Layout.DescriptionBytes = Head[5];
  Layout.Place(Bytes.size());
  // A buffer longer than the counts call for is rejected as well as a shorter one.
  if (Layout.Size != Bytes.size()) throw EKSearchDamaged();
  FItems = Part<TKTSearchItemFields>(Bytes, Layout.ItemsAt, Layout.Items);
  FByID = Part<std::uint32_t>(Bytes, Layout.ByIDAt, Layout.Items);
  FPostingStarts = Part<std::uint64_t>(Bytes, Layout.PostingStartsAt, Layout.Words + 1);
  FWordsStarts = Part<std::uint64_t>(Bytes, Layout.WordsStartsAt, Layout.Items + 1);
  FTextStarts = Part<std::uint32_t>(Bytes, Layout.TextStartsAt, Layout.Words + 1);
  FPostings = Part<std::uint32_t>(Bytes, Layout.PostingsAt, Layout.Postings);
  FItemWords = Part<std::uint32_t>(Bytes, Layout.ItemWordsAt, Layout.ItemWords);
  FDescriptionStarts = Part<std::uint64_t>(Bytes, Layout.DescriptionStartsAt, Layout.Items + 1);
  FText = Bytes.substr(Layout.TextAt, Layout.TextBytes);
  FDescriptions = Bytes.substr(Layout.DescriptionsAt, Layout.DescriptionBytes);
}

std::string_view TKCSearchBase::Bytes() const {
  FOwner->Verify(FBytes.data(), FBytes.size());
  return FBytes;
}

std::string_view TKCSearchBase::Description(std::uint32_t Position) const {
  // Offsets come from the buffer, so an end before its begin, or beyond the part, is rejected as
  // damage.
  const std::uint64_t Begin = Checked(FDescriptionStarts, Position);
  const std::uint64_t End = Checked(FDescriptionStarts, Position + 1);
  if (Begin > End || End > FDescriptions.size()) throw EKSearchDamaged();
  FOwner->Verify(FDescriptions.data() + Begin, End - Begin);
  return FDescriptions.substr(Begin, End - Begin);
}

// Binary search for the first entry of ByID whose item ID is at least ID; nullopt when there is
// none or its ID differs.
std::optional<std::uint32_t> TKCSearchBase::PositionOf(std::int32_t ID) const {
  const auto IDAt = [this](std::uint32_t Position) {
    // ByID entries come from the buffer too, so each one is checked against the item count before
    // it is used.
    if (Position >= FItems.size()) throw EKSearchDamaged();
    return Checked(FItems, Position).ID;
  };
  std::size_t Low = 0;
  std::size_t High = FByID.size();
  while (Low < High) {
    const std::size_t Middle = Low + (High - Low) / 2;
    if (IDAt(Checked(FByID, Middle)) < ID)
      Low = Middle + 1;
    else
      High = Middle;
  }
  if (Low == FByID.size()) return std::nullopt;
  const std::uint32_t Found = Checked(FByID, Low);
  if (IDAt(Found) != ID) return std::nullopt;
  return Found;
}

std::string_view TKCSearchBase::Word(std::uint32_t Number) const {
  const std::uint32_t Begin = Checked(FTextStarts, Number);
  const std::uint32_t End = Checked(FTextStarts, Number + 1);
  if (Begin > End || End > FText.size()) throw EKSearchDamaged();
  FOwner->Verify(FText.data() + Begin, End - Begin);
  return FText.substr(Begin, End - Begin);
}
// Words are in text order, so every word starting with Prefix lies in one run at its lower bound;
// for words "ap", "apple", "b" and prefix "ap" the range is 0 to 2.
TKTSearchWordRange TKCSearchBase::WordsWithPrefix(std::string_view Prefix) const {
  const auto Count = static_cast<std::uint32_t>(FTextStarts.size() - 1);
  std::uint32_t Low = 0;
  std::uint32_t High = Count;
  while (Low < High) {
    const std::uint32_t Middle = Low + (High - Low) / 2;
    if (Word(Middle) < Prefix)
      Low = Middle + 1;
    else
      High = Middle;
  }
  // The range excludes High; it is empty when no word has the prefix, and an empty prefix covers
  // every word.
  TKTSearchWordRange Range{Low, Low};
  while (Range.High < Count && Word(Range.High).starts_with(Prefix)) ++Range.High;
  return Range;
}

// The positions of the items holding word Word, in rising order.
std::span<const std::uint32_t> TKCSearchBase::Postings(std::uint32_t Word) const {
  return Checked(FPostings, Checked(FPostingStarts, Word), Checked(FPostingStarts, Word + 1));
}

// Slides a window the phrase's length over the item's words; each window word must lie in the
// range of the phrase word at the same place.
bool TKCSearchBase::PhraseStandsIn(std::uint32_t Position,
                                   const std::vector<TKTSearchWordRange>& Phrase) const {
  const std::span<const std::uint32_t> Words =
      Checked(FItemWords, Checked(FWordsStarts, Position), Checked(FWordsStarts, Position + 1));
  const std::size_t Size = Phrase.size();
  // The break between the texts is a number no range holds.
  for (std::size_t Start = 0; Start + Size <= Words.size(); ++Start) {
    if (!Phrase.front().Holds(Words[Start])) continue;
    std::size_t Index = 1;
    while (Index < Size && Phrase[Index].Holds(Words[Start + Index])) ++Index;
    if (Index == Size) return true;
  }
  return false;
}
