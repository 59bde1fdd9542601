#include "browser/DateTimeText.h"

#include <langinfo.h>

#include <charconv>
#include <ctime>
#include <optional>
#include <string_view>

namespace {

void AppendTwoDigits(std::string& Out, int Value, char Pad = '0') {
  Out.push_back(Value >= 10 ? static_cast<char>('0' + Value / 10) : Pad);
  Out.push_back(static_cast<char>('0' + Value % 10));
}

void AppendStrftime(std::string& Out, const std::string& Format, TDateTime Value) {
  const std::optional<std::tm> Time = OleDateToTm(Value);
  if (!Time) return;
  char Buffer[128];
  Out.append(Buffer, std::strftime(Buffer, sizeof Buffer, Format.c_str(), &*Time));
}

// What a conversion that stands for a whole format expands to.
std::string_view Expansion(char Conversion) {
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

TKTDateTimeFormat::TKTDateTimeFormat(std::string DateFormat, std::string TimeFormat)
    : FDate(Compile(std::move(DateFormat))),
      FTime(Compile(std::move(TimeFormat))),
      FAm(nl_langinfo(AM_STR)),
      FPm(nl_langinfo(PM_STR)) {}

TKTDateTimeFormat::TFormat TKTDateTimeFormat::Compile(std::string Text) {
  TFormat Format;
  // %r is the locale's 12-hour time: taken apart like the rest.
  std::string Expanded;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '%' && I + 1 < Text.size()) {
      const char Conversion = Text[++I];
      if (Conversion == 'r') {
        Expanded.append(nl_langinfo(T_FMT_AMPM));
      } else if (!Expansion(Conversion).empty()) {
        Expanded.append(Expansion(Conversion));
      } else {
        Expanded.push_back('%');
        Expanded.push_back(Conversion);
      }
    } else {
      Expanded.push_back(Text[I]);
    }
  }
  Format.Text = std::move(Text);
  for (std::size_t I = 0; I < Expanded.size(); ++I) {
    if (Expanded[I] != '%') {
      if (Format.Pieces.empty() || Format.Pieces.back().Conversion != 0)
        Format.Pieces.emplace_back();
      Format.Pieces.back().Literal.push_back(Expanded[I]);
      continue;
    }
    const char Conversion = I + 1 < Expanded.size() ? Expanded[++I] : 0;
    switch (Conversion) {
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
        Format.Pieces.push_back({Conversion, {}});
        break;
      case '%':
      case 'n':
      case 't':
        Format.Pieces.push_back({0, Conversion == '%' ? "%" : Conversion == 'n' ? "\n" : "\t"});
        break;
      default:
        // Names of days and months, weeks, flags and the rest: strftime knows them.
        Format.Direct = false;
        Format.Pieces.clear();
        return Format;
    }
  }
  return Format;
}

void TKTDateTimeFormat::Append(std::string& Out, const TFormat& Format,
                               const TKTCalendarTime& Time) const {
  char Digits[16];
  for (const TPiece& Piece : Format.Pieces) {
    switch (Piece.Conversion) {
      case 0:
        Out.append(Piece.Literal);
        break;
      case 'd':
        AppendTwoDigits(Out, Time.Day);
        break;
      case 'e':
        AppendTwoDigits(Out, Time.Day, ' ');
        break;
      case 'm':
        AppendTwoDigits(Out, Time.Month);
        break;
      case 'y':
        AppendTwoDigits(Out, Time.Year % 100);
        break;
      case 'Y':
        Out.append(Digits, std::to_chars(Digits, Digits + sizeof Digits, Time.Year).ptr);
        break;
      case 'H':
        AppendTwoDigits(Out, Time.Hour);
        break;
      case 'I':
        AppendTwoDigits(Out, Time.Hour % 12 == 0 ? 12 : Time.Hour % 12);
        break;
      case 'M':
        AppendTwoDigits(Out, Time.Minute);
        break;
      case 'S':
        AppendTwoDigits(Out, Time.Second);
        break;
      case 'p':
        Out.append(Time.Hour < 12 ? FAm : FPm);
        break;
    }
  }
}

std::string_view TKTDateTimeFormat::Text(TDateTime Value, std::string& Buffer) const {
  Buffer.clear();
  const std::optional<TKTCalendarTime> Calendar = OleDateToCalendar(Value);
  if (!Calendar) return Buffer;
  const bool Midnight = Calendar->Hour == 0 && Calendar->Minute == 0 && Calendar->Second == 0 &&
                        Calendar->Millisecond == 0;
  for (const TFormat* Format : {&FDate, &FTime}) {
    if (Format == &FTime) {
      if (Midnight) break;
      Buffer.push_back(' ');
    }
    if (Format->Direct)
      Append(Buffer, *Format, *Calendar);
    else
      AppendStrftime(Buffer, Format->Text, Value);
  }
  return Buffer;
}

std::string DateTimeText(TDateTime Value) {
  std::string Buffer;
  TKTDateTimeFormat().Text(Value, Buffer);
  return Buffer;
}
