/*
 * Writes date-time values in the locale's short date and long time formats. The constructor reads
 * the C library's patterns, Compile takes each one apart into literal and conversion pieces, and
 * Longest sizes the buffer from them. Text converts the value to calendar fields once, and Write
 * then fills the buffer piece by piece. A format with any conversion Write does not know is handed
 * to strftime whole.
 */
#include "browser/DateTimeText.h"

#include <langinfo.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <optional>
#include <string_view>

#include "base/StrftimePattern.h"

namespace {

// What strftime may write of one format; a longer text is left out, as strftime does.
constexpr std::size_t StrftimeLongest = 128;

// Pad stands for a missing tens digit: 7 gives "07", or " 7" with a blank for %e.
char* WriteTwoDigits(char* Out, int Value, char Pad = '0') {
  *Out++ = Value >= 10 ? static_cast<char>('0' + Value / 10) : Pad;
  *Out++ = static_cast<char>('0' + Value % 10);
  return Out;
}

// Out must have room for StrftimeLongest bytes; Longest reserves that much for such a format. A
// value with no tm writes nothing.
char* WriteStrftime(char* Out, const std::string& Format, TDateTime Value) {
  const std::optional<std::tm> Time = OleDateToTm(Value);
  if (!Time) return Out;
  return Out + std::strftime(Out, StrftimeLongest, Format.c_str(), &*Time);
}

// What a conversion that stands for a whole format expands to.
std::string_view Expansion(char Conversion) {
  // %r is left out because it depends on the locale; it is read from T_FMT_AMPM instead.
  switch (Conversion) {
    case 'T':
      return "%H:%M:%S";
    case 'D':
      return "%m/%d/%y";
    case 'R':
      return "%H:%M";
    default:
      return {};
  }
}

}  // namespace

TKTDateTimeFormat::TKTDateTimeFormat()
    : TKTDateTimeFormat(nl_langinfo(D_FMT), nl_langinfo(T_FMT)) {}

// FAm and FPm are declared before FLongest, so they are set before Longest reads them for %p.
TKTDateTimeFormat::TKTDateTimeFormat(std::string DateFormat, std::string TimeFormat)
    : FDate(Compile(std::move(DateFormat))),
      FTime(Compile(std::move(TimeFormat))),
      FAm(nl_langinfo(AM_STR)),
      FPm(nl_langinfo(PM_STR)),
      FLongest(Longest(FDate) + 1 + Longest(FTime)) {}

TKTDateTimeFormat::TFormat TKTDateTimeFormat::Compile(std::string Text) {
  TFormat Format;
  // Refusing a conversion Write cannot write, or one with flags, width or modifier ("%-d"), sends
  // the whole format to strftime.
  const auto Add = [&Format](const TStrftimePiece& Piece) {
    if (Piece.Conversion == 0) {
      Format.Pieces.push_back({0, Piece.Text});
      return true;
    }
    if (!Piece.Plain()) return false;
    switch (Piece.Conversion) {
      case 'd':
      case 'e':
      case 'm':
      case 'y':
      case 'Y':
      case 'H':
      case 'I':
      case 'M':
      case 'S':
      case 'p':
        Format.Pieces.push_back({Piece.Conversion, {}});
        return true;
      default:
        return false;
    }
  };
  // "%d.%m.%Y" becomes d, ".", m, ".", Y, all written directly; "%A, %d" stops at %A and goes to
  // strftime.
  for (const TStrftimePiece& Piece : SplitStrftimePattern(Text)) {
    // %r (the locale's 12-hour time), %T, %D and %R stand for whole patterns: taken apart
    // like the rest.
    const std::string_view Whole = Piece.Plain() && Piece.Conversion == 'r'
                                       ? nl_langinfo(T_FMT_AMPM)
                                   : Piece.Plain() ? Expansion(Piece.Conversion)
                                                   : std::string_view();
    bool Direct = true;
    if (Whole.empty()) {
      Direct = Add(Piece);
    } else {
      // Once one part is refused, && stops calling Add for the rest.
      for (const TStrftimePiece& Part : SplitStrftimePattern(Whole)) Direct = Direct && Add(Part);
    }
    if (!Direct) {
      // Names of days and months, weeks, flags and the rest: strftime knows them.
      Format.Direct = false;
      // Write then uses only Text; Text is kept in both cases.
      Format.Pieces.clear();
      break;
    }
  }
  Format.Text = std::move(Text);
  return Format;
}

std::size_t TKTDateTimeFormat::Longest(const TFormat& Format) const {
  // A format written by strftime gets the same 128-byte bound that WriteStrftime passes to
  // strftime.
  if (!Format.Direct) return StrftimeLongest;
  std::size_t Size = 0;
  for (const TPiece& Piece : Format.Pieces) {
    switch (Piece.Conversion) {
      case 0:
        Size += Piece.Literal.size();
        break;
      case 'Y':
        Size += 4;  // years 1 to 9999
        break;
      case 'p':
        // %p takes the longer of the two strings. For example, "%d.%m.%Y" needs 2+1+2+1+4 = 10
        // bytes and "%H:%M:%S" needs 8, so FLongest is 10+1+8 = 19.
        Size += std::max(FAm.size(), FPm.size());
        break;
      default:
        Size += 2;
        break;
    }
  }
  return Size;
}

char* TKTDateTimeFormat::Write(char* Out, const TFormat& Format, TDateTime Value,
                               const TKTCalendarTime& Time) const {
  // The strftime path takes Value, and the direct path takes the calendar fields of that same
  // instant.
  if (!Format.Direct) return WriteStrftime(Out, Format.Text, Value);
  for (const TPiece& Piece : Format.Pieces) {
    switch (Piece.Conversion) {
      case 0:
        Out = std::copy(Piece.Literal.begin(), Piece.Literal.end(), Out);
        break;
      case 'd':
        Out = WriteTwoDigits(Out, Time.Day);
        break;
      case 'e':
        Out = WriteTwoDigits(Out, Time.Day, ' ');
        break;
      case 'm':
        Out = WriteTwoDigits(Out, Time.Month);
        break;
      case 'y':
        // 2005 gives "05".
        Out = WriteTwoDigits(Out, Time.Year % 100);
        break;
      case 'Y':
        // Years 1 to 9999 fit in four bytes; there is no padding, so year 1 writes "1".
        Out = std::to_chars(Out, Out + 4, Time.Year).ptr;
        break;
      case 'H':
        Out = WriteTwoDigits(Out, Time.Hour);
        break;
      case 'I':
        // Hour 0 gives 12 and hour 13 gives "01".
        Out = WriteTwoDigits(Out, Time.Hour % 12 == 0 ? 12 : Time.Hour % 12);
        break;
      case 'M':
        Out = WriteTwoDigits(Out, Time.Minute);
        break;
      case 'S':
        Out = WriteTwoDigits(Out, Time.Second);
        break;
      case 'p': {
        const std::string& Text = Time.Hour < 12 ? FAm : FPm;
        Out = std::copy(Text.begin(), Text.end(), Out);
        break;
      }
    }
  }
  return Out;
}

std::string_view TKTDateTimeFormat::Text(TDateTime Value, std::string& Buffer) const {
  // Outside the years 1 to 9999 there is no calendar time, and Text is empty.
  const std::optional<TKTCalendarTime> Calendar = OleDateToCalendar(Value);
  if (!Calendar) {
    Buffer.clear();
    return Buffer;
  }
  // Milliseconds count too, so 00:00:00.500 still shows its time.
  const bool Midnight = Calendar->Hour == 0 && Calendar->Minute == 0 && Calendar->Second == 0 &&
                        Calendar->Millisecond == 0;
  // Written in place: a page writes thousands of these.
  if (Buffer.size() < FLongest) Buffer.resize(FLongest);
  char* Out = Write(Buffer.data(), FDate, Value, *Calendar);
  if (!Midnight) {
    *Out++ = ' ';
    Out = Write(Out, FTime, Value, *Calendar);
  }
  return std::string_view(Buffer.data(), static_cast<std::size_t>(Out - Buffer.data()));
}

std::string DateTimeText(TDateTime Value) {
  std::string Buffer;
  // A new format is built on every call, which reads the locale's patterns again each time.
  return std::string(TKTDateTimeFormat().Text(Value, Buffer));
}
