// The items' part of the search index, laid out so that it is used where it lies (a mapped
// cache file, or the bytes a build made): the items' fields in the list's order, their
// positions by ID, the words in text order, for each word the positions of the items that hold
// it (ascending), and each item's words as word numbers in text order, its two texts parted by
// TextBreak; and each item's short description, which is all a list of results prints of it. Every
// number read from the bytes is checked before it is used, and the bytes a file holds are
// checked against their sums as they are first read: damaged bytes raise EKSearchDamaged, never
// a read out of bounds nor a wrong result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/db/Connection.h"

class EKSearchDamaged : public std::runtime_error {
 public:
  EKSearchDamaged() : std::runtime_error("The search index is damaged") {}
};

// An item's fields as the search filters them; written to the cache as they are.
struct TKTSearchItemFields {
  std::int32_t ID = 0;
  std::int32_t SoftwareID = 0;
  std::int32_t VersionID = 0;
  std::uint8_t Type = 0;
  std::uint8_t Status = 0;
  std::uint16_t Unused = 0;
};
static_assert(sizeof(TKTSearchItemFields) == 16);

// The bytes a base lies in, and whether they are still what they were when it was opened.
class TKCSearchBytes {
 public:
  virtual ~TKCSearchBytes() = default;
  virtual std::string_view Bytes() const = 0;
  virtual bool Intact() const { return true; }
  // Called before Size bytes at At (inside Bytes()) are read: bytes that come from a file are
  // checked against their sums then, so that only what a search reads is ever summed. Raises
  // EKSearchDamaged when they differ.
  virtual void Verify(const char* At, std::size_t Size) const {
    static_cast<void>(At);
    static_cast<void>(Size);
  }
};

// The word numbers of the sorted words that begin with a prefix.
struct TKTSearchWordRange {
  std::uint32_t Low = 0;
  std::uint32_t High = 0;
  // One comparison: below Low wraps round to a large number.
  bool Holds(std::uint32_t Word) const { return Word - Low < High - Low; }
};

class TKCSearchBase {
 public:
  static constexpr std::uint32_t TextBreak = UINT32_MAX;

  // Reads every item of DataBase and lays out its index in memory.
  static std::shared_ptr<const TKCSearchBase> Build(IKDbConnection& DataBase);
  // The base lying in Part of Owner's bytes (Part starts at a multiple of 8 in memory).
  // Raises EKSearchDamaged when the parts do not fit.
  TKCSearchBase(std::shared_ptr<const TKCSearchBytes> Owner, std::string_view Part);

  // All of its bytes, each checked (to be written elsewhere).
  std::string_view Bytes() const;
  bool Intact() const { return FOwner->Intact(); }
  std::uint32_t Count() const { return static_cast<std::uint32_t>(FItems.size()); }
  const TKTSearchItemFields& Item(std::uint32_t Position) const {
    return Checked(FItems, Position);
  }
  std::optional<std::uint32_t> PositionOf(std::int32_t ID) const;
  TKTSearchWordRange WordsWithPrefix(std::string_view Prefix) const;
  std::string_view Description(std::uint32_t Position) const;
  // The positions of the items that hold the word.
  std::span<const std::uint32_t> Postings(std::uint32_t Word) const;
  // Whether the words of Phrase stand one after the other in one text of the item.
  bool PhraseStandsIn(std::uint32_t Position, const std::vector<TKTSearchWordRange>& Phrase) const;

 private:
  std::string_view Word(std::uint32_t Number) const;
  // The number at Index of Part (the caller knows Index is inside it), its bytes checked.
  template <typename T>
  const T& Checked(std::span<const T> Part, std::size_t Index) const {
    FOwner->Verify(reinterpret_cast<const char*>(Part.data() + Index), sizeof(T));
    return Part[Index];
  }
  // The numbers [Begin, End) of Part, checked; damaged when they do not lie in it.
  template <typename T>
  std::span<const T> Checked(std::span<const T> Part, std::uint64_t Begin,
                             std::uint64_t End) const {
    if (Begin > End || End > Part.size()) throw EKSearchDamaged();
    const std::span<const T> Range = Part.subspan(Begin, End - Begin);
    FOwner->Verify(reinterpret_cast<const char*>(Range.data()), Range.size_bytes());
    return Range;
  }

  std::shared_ptr<const TKCSearchBytes> FOwner;
  std::string_view FBytes;
  std::span<const TKTSearchItemFields> FItems;
  std::span<const std::uint32_t> FByID;
  std::span<const std::uint64_t> FPostingStarts;
  std::span<const std::uint64_t> FWordsStarts;
  std::span<const std::uint32_t> FTextStarts;
  std::span<const std::uint32_t> FPostings;
  std::span<const std::uint32_t> FItemWords;
  std::span<const std::uint64_t> FDescriptionStarts;
  std::string_view FText;
  std::string_view FDescriptions;
};
