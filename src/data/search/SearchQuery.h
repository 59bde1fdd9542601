// A search as typed, taken apart: words and quoted phrases (every word matches by prefix),
// the filter words type:, status:, version: and product:, and item numbers ("#10"). Any text
// is a query: what does not read as a filter is searched as text, and an unclosed quote runs
// to the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/records/DataType.h"

struct TKTSearchQuery {
  // Each entry is one word or one phrase of folded words; all must match.
  std::vector<std::vector<std::string>> Phrases;
  // Bit (1 << ordinal) for each type or status asked for; 0 asks for none.
  unsigned Types = 0;
  unsigned Statuses = 0;
  // Folded version strings: a version matches when its string is one of them.
  std::vector<std::string> Versions;
  // Folded words of product:; a product matches when they are a phrase of its name.
  std::vector<std::vector<std::string>> Products;
  // The items asked for by number ("#10"); an item matches when it is one of them.
  std::vector<std::int32_t> ItemIDs;

  bool HasFilters() const {
    return Types != 0 || Statuses != 0 || !Versions.empty() || !Products.empty() ||
           !ItemIDs.empty();
  }
  // Nothing to search for: no words and no filters.
  bool Empty() const { return Phrases.empty() && !HasFilters(); }
};

TKTSearchQuery ParseSearchQuery(std::string_view Text);

// Does some run of Words start, word by word, with the phrase's words?
bool PhraseMatches(const std::vector<std::string>& Phrase, const std::vector<std::string>& Words);

// The byte ranges of Text's words that the query's words begin, in order.
std::vector<std::pair<std::size_t, std::size_t>> SearchMarks(std::string_view Text,
                                                             const TKTSearchQuery& Query);
