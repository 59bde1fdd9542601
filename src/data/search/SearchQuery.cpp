/*
 * Turns typed text into a TKTSearchQuery in one left-to-right pass. Each whitespace-separated
 * chunk or quoted run is taken, in turn, as an item number, then as a name:value filter, and
 * otherwise as a phrase of folded words. The query words are split with the same ForEachSearchWord
 * that indexes the rows, so they compare directly with indexed words. PhraseMatches and
 * SearchMarks then apply the parsed phrases to a row's words and to a shown text.
 */
#include "data/search/SearchQuery.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "data/search/SearchText.h"

namespace {

bool IsSpace(char Char) {
  return Char == ' ' || Char == '\t' || Char == '\r' || Char == '\n' || Char == '\f' ||
         Char == '\v';
}

std::vector<std::string> FoldedWords(std::string_view Text) {
  std::vector<std::string> Words;
  ForEachSearchWord(Text, [&Words](std::string_view Word, std::size_t, std::size_t) {
    Words.emplace_back(Word);
  });
  return Words;
}

// The bits of the names in Value ("bug|need") among Names (in ordinal order); none when any
// part is not one of them.
std::optional<unsigned> NamedBits(std::string_view Value,
                                  std::initializer_list<std::string_view> Names) {
  unsigned Bits = 0;
  const std::string Folded = FoldSearchText(Value);
  std::string_view Rest = Folded;
  // Parts are split at "|" or ",". For example, "Bug|fixed" folds to "bug|fixed" and gives bits
  // 2|4 = 6. An empty part, as in "bug|", matches no name, so the whole value is refused.
  while (true) {
    const std::size_t End = Rest.find_first_of("|,");
    const std::string_view Part = Rest.substr(0, End);
    unsigned Ordinal = 0;
    bool Found = false;
    for (const std::string_view Name : Names) {
      if (Part == Name) {
        Bits |= 1u << Ordinal;
        Found = true;
      }
      ++Ordinal;
    }
    if (!Found) return std::nullopt;
    if (End == std::string_view::npos) return Bits;
    Rest.remove_prefix(End + 1);
  }
}

// Adds the filter Name:Value to Query; false when it is no filter (it is then text).
bool AddFilter(TKTSearchQuery& Query, std::string_view Name, std::string_view Value) {
  const std::string Key = FoldSearchText(Name);
  if (Key == "type") {
    // In the order of TKTItemType.
    const auto Bits = NamedBits(Value, {"need", "bug", "fixed"});
    if (!Bits) return false;
    Query.Types |= *Bits;
  } else if (Key == "status") {
    const auto Bits = NamedBits(Value, {"waiting", "processing", "finished"});
    if (!Bits) return false;
    Query.Statuses |= *Bits;
  } else if (Key == "version") {
    // The whole folded value is kept as one string, not split into words.
    Query.Versions.push_back(FoldSearchText(Value));
  } else if (Key == "product") {
    std::vector<std::string> Words = FoldedWords(Value);
    // A value with no word characters, such as "product:--", is no filter.
    if (Words.empty()) return false;
    Query.Products.push_back(std::move(Words));
  } else {
    return false;
  }
  return true;
}

// "#" and a number that fits an ID: the item with that number.
std::optional<std::int32_t> ItemNumber(std::string_view Chunk) {
  // The "#" must be followed by one to nine digits. "#" alone or "#12a" is read as text.
  if (Chunk.size() < 2 || Chunk.size() > 10 || Chunk[0] != '#') return std::nullopt;
  std::int64_t Number = 0;
  for (const char Digit : Chunk.substr(1)) {
    if (Digit < '0' || Digit > '9') return std::nullopt;
    Number = Number * 10 + (Digit - '0');
  }
  if (Number > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(Number);
}

void AddText(TKTSearchQuery& Query, std::string_view Text) {
  std::vector<std::string> Words = FoldedWords(Text);
  if (!Words.empty()) Query.Phrases.push_back(std::move(Words));
}

// A quoted value from Position (at the opening quote) to the closing quote or the end;
// Position moves past it.
std::string_view QuotedText(std::string_view Text, std::size_t& Position) {
  // Worked example: for the text a "b c with Position 2 at the quote, no close is found. End is
  // then 6, Inner is "b c" and Position becomes 6.
  const std::size_t Close = Text.find('"', Position + 1);
  const std::size_t End = Close == std::string_view::npos ? Text.size() : Close;
  const std::string_view Inner = Text.substr(Position + 1, End - Position - 1);
  Position = Close == std::string_view::npos ? Text.size() : Close + 1;
  return Inner;
}

}  // namespace

TKTSearchQuery ParseSearchQuery(std::string_view Text) {
  TKTSearchQuery Query;
  std::size_t Position = 0;
  while (Position < Text.size()) {
    if (IsSpace(Text[Position])) {
      ++Position;
      continue;
    }
    if (Text[Position] == '"') {
      AddText(Query, QuotedText(Text, Position));
      continue;
    }
    const std::size_t Start = Position;
    while (Position < Text.size() && !IsSpace(Text[Position]) && Text[Position] != '"') ++Position;
    const std::string_view Chunk = Text.substr(Start, Position - Start);
    if (const auto ID = ItemNumber(Chunk)) {
      Query.ItemIDs.push_back(*ID);
      continue;
    }
    const std::size_t Colon = Chunk.find(':');
    if (Colon != std::string_view::npos && Colon > 0) {
      std::string_view Value = Chunk.substr(Colon + 1);
      std::size_t After = Position;
      // After moves past the quoted value, but Position only follows when the filter is accepted.
      // Otherwise the chunk becomes text, and the quote is read as a phrase on the next round.
      if (Value.empty() && Position < Text.size() && Text[Position] == '"') {
        Value = QuotedText(Text, After);
      }
      // An unknown name or a refused value makes the whole chunk text. For example, foo:bar
      // becomes the one phrase {"foo","bar"}.
      if (!Value.empty() && AddFilter(Query, Chunk.substr(0, Colon), Value)) {
        Position = After;
        continue;
      }
    }
    AddText(Query, Chunk);
  }
  return Query;
}

bool PhraseMatches(const std::vector<std::string>& Phrase, const std::vector<std::string>& Words) {
  if (Phrase.empty()) return true;
  if (Phrase.size() > Words.size()) return false;
  // Every start where the phrase fits is tried. Worked example: the phrase {"tide","tab"} against
  // {"the","tide","tables"} fails at start 0 and matches at start 1.
  for (std::size_t Start = 0; Start + Phrase.size() <= Words.size(); ++Start) {
    bool All = true;
    for (std::size_t Index = 0; All && Index < Phrase.size(); ++Index) {
      All = Words[Start + Index].starts_with(Phrase[Index]);
    }
    if (All) return true;
  }
  return false;
}

std::vector<std::pair<std::size_t, std::size_t>> SearchMarks(std::string_view Text,
                                                             const TKTSearchQuery& Query) {
  std::vector<std::pair<std::size_t, std::size_t>> Marks;
  // A word is marked when it begins with any word of any phrase, whether or not its whole phrase
  // matched. The return after the first hit marks each word once, so the ranges come in text
  // order.
  ForEachSearchWord(Text, [&](std::string_view Word, std::size_t Begin, std::size_t End) {
    for (const auto& Phrase : Query.Phrases) {
      const bool Hit = std::any_of(Phrase.begin(), Phrase.end(), [Word](const std::string& Part) {
        return Word.starts_with(Part);
      });
      if (Hit) {
        Marks.emplace_back(Begin, End);
        return;
      }
    }
  });
  return Marks;
}
