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

#include "data/records/ReportHtml.h"

namespace {

enum class TTokenKind { Text, Date, Time };

struct TToken {
  TTokenKind Kind;
  std::string Text;
};

// Splits a strftime pattern into literal text and conversions (with flags, width and
// the E or O modifier kept).
std::vector<TToken> Tokenize(const std::string& Pattern) {
  static const char* const DateConversions = "aAbBhdemyYCDFxuwjGgUVW";
  std::vector<TToken> Tokens;
  std::string Literal;
  for (std::size_t Pos = 0; Pos < Pattern.size(); ++Pos) {
    if (Pattern[Pos] != '%' || Pos + 1 >= Pattern.size()) {
      Literal += Pattern[Pos];
      continue;
    }
    if (Pattern[Pos + 1] == '%') {
      Literal += "%%";
      ++Pos;
      continue;
    }
    std::size_t End = Pos + 1;
    while (End < Pattern.size() && std::strchr("_-0^#", Pattern[End]) != nullptr) ++End;
    while (End < Pattern.size() && std::isdigit(static_cast<unsigned char>(Pattern[End]))) ++End;
    if (End < Pattern.size() && (Pattern[End] == 'E' || Pattern[End] == 'O')) ++End;
    if (End >= Pattern.size()) {
      Literal += Pattern.substr(Pos);
      break;
    }
    const char Conversion = Pattern[End];
    if (Conversion == 'n' || Conversion == 't') {
      Literal += Conversion == 'n' ? '\n' : '\t';
    } else {
      if (!Literal.empty()) Tokens.push_back({TTokenKind::Text, Literal});
      Literal.clear();
      const bool IsDate = std::strchr(DateConversions, Conversion) != nullptr;
      Tokens.push_back(
          {IsDate ? TTokenKind::Date : TTokenKind::Time, Pattern.substr(Pos, End - Pos + 1)});
    }
    Pos = End;
  }
  if (!Literal.empty()) Tokens.push_back({TTokenKind::Text, Literal});
  return Tokens;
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
  std::string Result;
  std::string Separator;  // text after a date conversion, kept if another date one follows
  TTokenKind Previous = TTokenKind::Text;
  bool HasDate = false;
  for (const TToken& Token : Tokenize(DateTimePattern)) {
    switch (Token.Kind) {
      case TTokenKind::Text:
        if (!HasDate && Previous == TTokenKind::Text) {
          Result += Token.Text;
        } else if (Previous == TTokenKind::Date) {
          Separator += Token.Text;
        }
        break;
      case TTokenKind::Date:
        Result += Separator + WidenNames(Token.Text);
        Separator.clear();
        HasDate = true;
        Previous = TTokenKind::Date;
        break;
      case TTokenKind::Time:
        Previous = TTokenKind::Time;
        break;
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
