// The words of a text as search sees them: runs of letters and digits, each folded to lower
// case without accents ("Über" is "uber"), with the byte range it came from so that a match
// can be marked in the original text. The signs that belong to a name stay in its word: "+"
// and "#" inside or at the end of a word ("C++", "C#"), "." between letters or digits ("2.0",
// "node.js"); a "." that ends a sentence does not.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct TKTSearchWord {
  std::string Folded;
  std::size_t Begin = 0;  // byte range in the original text
  std::size_t End = 0;
};

namespace SearchTextDetail {
// The character at Text[Position] (not ASCII): its length in bytes; when it belongs to a word,
// Letter is set and its folded form replaces Folded. A byte that is not UTF-8 is no letter.
std::size_t ReadNonAscii(std::string_view Text, std::size_t Position, std::string& Folded,
                         bool& Letter);
}  // namespace SearchTextDetail

// Calls Visit(folded word, begin, end) for every word of Text in order. Bytes that are not
// UTF-8 separate words. Inline, as the index runs it over every text of the database.
template <class TVisit>
void ForEachSearchWord(std::string_view Text, TVisit&& Visit) {
  std::string Word;
  std::string Folded;
  std::size_t Begin = 0;
  bool InWord = false;
  std::size_t Position = 0;
  const auto StartWord = [&](std::size_t At) {
    if (InWord) return;
    Word.clear();
    Begin = At;
    InWord = true;
  };
  const auto AsciiAlnum = [](unsigned char Byte) {
    return (Byte >= 'a' && Byte <= 'z') || (Byte >= 'A' && Byte <= 'Z') ||
           (Byte >= '0' && Byte <= '9');
  };
  while (Position < Text.size()) {
    const auto Byte = static_cast<unsigned char>(Text[Position]);
    if (Byte < 0x80) {
      const bool Upper = Byte >= 'A' && Byte <= 'Z';
      const bool Sign = InWord && (Byte == '+' || Byte == '#' ||
                                   (Byte == '.' && Position + 1 < Text.size() &&
                                    AsciiAlnum(static_cast<unsigned char>(Text[Position + 1]))));
      if (AsciiAlnum(Byte) || Sign) {
        StartWord(Position);
        Word.push_back(static_cast<char>(Upper ? Byte + ('a' - 'A') : Byte));
      } else if (InWord) {
        InWord = false;
        if (!Word.empty()) Visit(std::string_view(Word), Begin, Position);
      }
      ++Position;
      continue;
    }
    bool Letter = false;
    const std::size_t Length = SearchTextDetail::ReadNonAscii(Text, Position, Folded, Letter);
    if (Letter) {
      StartWord(Position);
      Word += Folded;
    } else if (InWord) {
      InWord = false;
      if (!Word.empty()) Visit(std::string_view(Word), Begin, Position);
    }
    Position += Length;
  }
  if (InWord && !Word.empty()) Visit(std::string_view(Word), Begin, Position);
}

std::vector<TKTSearchWord> SearchWords(std::string_view Text);
// Every character of Text folded, separators kept ("Tide-Tables" is "tide-tables").
std::string FoldSearchText(std::string_view Text);
