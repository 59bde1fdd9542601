/*
 * Splits a strftime pattern into runs of literal text and single conversions, and escapes plain
 * text so that strftime writes it back unchanged.
 */
#include "base/StrftimePattern.h"

#include <cctype>
#include <cstring>

std::vector<TStrftimePiece> SplitStrftimePattern(std::string_view Pattern) {
  std::vector<TStrftimePiece> Pieces;
  const auto AppendLiteral = [&Pieces](std::string_view Text) {
    // A literal piece has Conversion 0, so consecutive literal characters join into one piece.
    if (Pieces.empty() || Pieces.back().Conversion != 0) Pieces.emplace_back();
    Pieces.back().Text.append(Text);
  };
  for (std::size_t Pos = 0; Pos < Pattern.size(); ++Pos) {
    if (Pattern[Pos] != '%') {
      AppendLiteral(Pattern.substr(Pos, 1));
      continue;
    }
    std::size_t End = Pos + 1;
    while (End < Pattern.size() && std::strchr("_-0^#", Pattern[End]) != nullptr) ++End;
    while (End < Pattern.size() && std::isdigit(static_cast<unsigned char>(Pattern[End]))) ++End;
    if (End < Pattern.size() && (Pattern[End] == 'E' || Pattern[End] == 'O')) ++End;
    // An unfinished conversion at the end, such as a trailing "%-", is kept as literal text.
    if (End >= Pattern.size()) {
      AppendLiteral(Pattern.substr(Pos));
      break;
    }
    const char Conversion = Pattern[End];
    // Only a bare %%, %n or %t becomes literal text; "%-n" stays a conversion.
    if (End == Pos + 1 && (Conversion == '%' || Conversion == 'n' || Conversion == 't')) {
      AppendLiteral(Conversion == '%' ? "%" : Conversion == 'n' ? "\n" : "\t");
    } else {
      Pieces.push_back({Conversion, std::string(Pattern.substr(Pos, End - Pos + 1))});
    }
    Pos = End;
  }
  return Pieces;
}

std::string StrftimeLiteral(std::string_view Text) {
  std::string Pattern;
  Pattern.reserve(Text.size());
  for (const char Char : Text) {
    Pattern.push_back(Char);
    // Doubling each '%' makes strftime write it once.
    if (Char == '%') Pattern.push_back('%');
  }
  return Pattern;
}
