// A strftime pattern taken apart into literal text and conversions: the locale's patterns
// are read this way both where a report derives its long date and where the pages write
// their dates without strftime.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TStrftimePiece {
  // The conversion's letter ('d', 'Y', 'r'...), or 0 for literal text.
  char Conversion = 0;
  // Literal text as it is printed (%% as "%", %n and %t as a line feed and a tab), or the
  // conversion as written, with its flags, width and E or O modifier ("%-d", "%Ey").
  std::string Text;

  // A conversion without flags, width or modifier: "%d".
  bool Plain() const { return Conversion != 0 && Text.size() == 2; }
};

// Adjacent literal text is one piece. A % that ends the pattern, with or without flags,
// width or modifier after it, is literal text, as strftime prints it.
std::vector<TStrftimePiece> SplitStrftimePattern(std::string_view Pattern);

// Literal text as a pattern writes it: every % doubled.
std::string StrftimeLiteral(std::string_view Text);
