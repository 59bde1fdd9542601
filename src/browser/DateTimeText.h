// Date-time values as the user reads them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/records/DataType.h"

// The locale's short date and long time formats, read and taken apart once: a page writes
// thousands of values. The usual conversions (day, month, year, hour, minute, second,
// AM/PM) are written directly; a format with any other conversion goes through strftime.
class TKTDateTimeFormat {
 public:
  // The C library's LC_TIME data (the program calls setlocale at start): D_FMT is the short
  // date, T_FMT the long time.
  TKTDateTimeFormat();
  TKTDateTimeFormat(std::string DateFormat, std::string TimeFormat);

  // The short date, a blank and the long time; at exactly midnight the date alone. Empty for
  // a value outside the years 1 to 9999. The text is written at the start of Buffer, which
  // may hold more after it.
  std::string_view Text(TDateTime Value, std::string& Buffer) const;

 private:
  // A piece of a format: a conversion character, or Literal when Conversion is 0.
  struct TPiece {
    char Conversion = 0;
    std::string Literal;
  };
  struct TFormat {
    std::string Text;
    std::vector<TPiece> Pieces;
    bool Direct = true;  // false: strftime writes it
  };
  static TFormat Compile(std::string Text);
  // The most bytes Write writes for Format.
  std::size_t Longest(const TFormat& Format) const;
  // Writes the time at Out and gives the end of what was written.
  char* Write(char* Out, const TFormat& Format, TDateTime Value, const TKTCalendarTime& Time) const;

  TFormat FDate, FTime;
  std::string FAm, FPm;
  std::size_t FLongest;  // of a whole text
};

// One value with the locale's formats (see TKTDateTimeFormat::Text).
std::string DateTimeText(TDateTime Value);
