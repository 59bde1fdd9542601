// The words of a text as search sees them: runs of letters and digits, each folded to lower
// case without accents ("Über" is "uber"), with the byte range it came from so that a match
// can be marked in the original text.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TKTSearchWord {
  std::string Folded;
  std::size_t Begin = 0;  // byte range in the original text
  std::size_t End = 0;
};

// Calls Visit(folded word, begin, end) for every word of Text in order. Bytes that are not
// UTF-8 separate words.
void ForEachSearchWord(
    std::string_view Text,
    const std::function<void(std::string_view, std::size_t, std::size_t)>& Visit);
std::vector<TKTSearchWord> SearchWords(std::string_view Text);
// Every character of Text folded, separators kept ("Tide-Tables" is "tide-tables").
std::string FoldSearchText(std::string_view Text);
