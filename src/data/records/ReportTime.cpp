// FormatReportTime, from the C library's locale data of the LC_TIME category in force (the
// program sets it from the user's environment at start-up). The C library has no "long
// date" pattern of its own, so it is derived from the locale's date-and-time pattern
// (nl_langinfo(D_T_FMT)): its time and zone conversions are dropped together with the text
// that only separates them, and abbreviated day and month names are widened to the full
// names. The long time is the locale's time pattern (nl_langinfo(T_FMT)). en_US gives
// "Saturday 30 December 1899 12:00:00 AM", the C locale "Saturday December 30 1899 00:00:00".
#include <langinfo.h>

#include <cctype>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "base/StrftimePattern.h"
#include "data/records/ReportHtml.h"

namespace {

// Conversions that belong to the date; every other one belongs to the time (or the zone).
bool IsDateConversion(char Conversion) {
  return std::strchr("aAbBhdemyYCDFxuwjGgUVW", Conversion) != nullptr;
}

std::string WidenNames(std::string Conversion) {
  char& Letter = Conversion.back();
  if (Letter == 'a') Letter = 'A';
  if (Letter == 'b' || Letter == 'h') Letter = 'B';
  // A space-padded day would leave two blanks in the middle of the date.
  if (Letter == 'e' && Conversion.size() == 2) Conversion = "%-e";
  return Conversion;
}

}  // namespace

std::string LongDatePattern(const std::string& DateTimePattern) {
  enum class TKind { Text, Date, Time };
  std::string Result;
  std::string Separator;  // text after a date conversion, kept if another date one follows
  TKind Previous = TKind::Text;
  bool HasDate = false;
  for (const TStrftimePiece& Piece : SplitStrftimePattern(DateTimePattern)) {
    if (Piece.Conversion == 0) {
      if (!HasDate && Previous == TKind::Text) {
        Result += StrftimeLiteral(Piece.Text);
      } else if (Previous == TKind::Date) {
        Separator += StrftimeLiteral(Piece.Text);
      }
    } else if (IsDateConversion(Piece.Conversion)) {
      Result += Separator + WidenNames(Piece.Text);
      Separator.clear();
      HasDate = true;
      Previous = TKind::Date;
    } else {
      Previous = TKind::Time;
    }
  }
  // What only led on to the time: "Saturday 30 December 1899, 18:00" loses ", ".
  while (!Separator.empty() && (std::isspace(static_cast<unsigned char>(Separator.back())) ||
                                std::strchr(",;:", Separator.back()) != nullptr)) {
    Separator.pop_back();
  }
  Result += Separator;
  return HasDate ? Result : std::string(nl_langinfo(D_FMT));
}

namespace {

// Appends Time in Pattern; most values fit the buffer on the stack.
void AppendTm(std::string& Out, const std::string& Pattern, const std::tm& Time) {
  if (Pattern.empty()) return;
  char Small[256];
  std::size_t Length = std::strftime(Small, sizeof Small, Pattern.c_str(), &Time);
  if (Length > 0) {
    Out.append(Small, Length);
    return;
  }
  std::vector<char> Buffer(sizeof Small);
  while (Length == 0 && Buffer.size() < 4096) {
    Buffer.resize(Buffer.size() * 2);
    Length = std::strftime(Buffer.data(), Buffer.size(), Pattern.c_str(), &Time);
  }
  Out.append(Buffer.data(), Length);
}

}  // namespace

TKCReportTimeFormat::TKCReportTimeFormat()
    : FDatePattern(LongDatePattern(nl_langinfo(D_T_FMT))), FTimePattern(nl_langinfo(T_FMT)) {
  if (FTimePattern.empty()) FTimePattern = "%H:%M:%S";
}

void TKCReportTimeFormat::Append(std::string& Out, TDateTime Value) const {
  const std::optional<std::tm> Time = OleDateToTm(Value);
  if (!Time) return;
  AppendTm(Out, FDatePattern, *Time);
  Out += ' ';
  AppendTm(Out, FTimePattern, *Time);
}

std::string FormatReportTime(TDateTime Value) {
  std::string Out;
  TKCReportTimeFormat().Append(Out, Value);
  return Out;
}
