// Command URLs: the command name, the parameter list, its lookup rules and the integer rule,
// checked against a second reading of the same text.
#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "browser/UrlParams.h"

namespace {

// The integer rule read a second way: blanks, a sign, a base prefix, then the digits
// converted by std::from_chars, which must take all of them.
std::optional<std::int32_t> ReferenceInt(std::string_view Text) {
  while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t')) Text.remove_prefix(1);
  bool Negative = false;
  if (!Text.empty() && (Text.front() == '+' || Text.front() == '-')) {
    Negative = Text.front() == '-';
    Text.remove_prefix(1);
  }
  int Base = 10;
  if (Text.starts_with("0x") || Text.starts_with("0X")) {
    Base = 16;
    Text.remove_prefix(2);
  } else if (!Text.empty() && (Text.front() == '$' || Text.front() == 'x' || Text.front() == 'X')) {
    Base = 16;
    Text.remove_prefix(1);
  }
  if (Text.empty() || Text.front() == '+' || Text.front() == '-') return std::nullopt;
  std::uint64_t Magnitude = 0;
  const auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Magnitude, Base);
  if (Result.ec != std::errc() || Result.ptr != Text.data() + Text.size()) return std::nullopt;
  if (Magnitude > (Negative ? 2147483648ULL : 2147483647ULL)) return std::nullopt;
  return static_cast<std::int32_t>(Negative ? -static_cast<std::int64_t>(Magnitude)
                                            : static_cast<std::int64_t>(Magnitude));
}

bool SameAscii(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t I = 0; I < A.size(); ++I) {
    const auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; };
    if (Lower(A[I]) != Lower(B[I])) return false;
  }
  return true;
}

void CheckInt(std::string_view Text) {
  const std::optional<std::int32_t> Expected = ReferenceInt(Text);
  const std::int32_t A = ParamToInt(Text, 7);
  const std::int32_t B = ParamToInt(Text, -9);
  if (Expected) {
    FuzzCheck(A == *Expected && B == *Expected, "integer rule: \"" + std::string(Text) +
                                                    "\" read as " + std::to_string(A) +
                                                    ", expected " + std::to_string(*Expected));
  } else {
    FuzzCheck(A == 7 && B == -9, "integer rule: \"" + std::string(Text) +
                                     "\" is not a number but read as " + std::to_string(A));
  }
}

// A list of IDs: each comma-separated piece of the decoded text that the integer rule reads,
// in order; a text that does not decode raises as decoding does.
void CheckIDs(std::string_view Value) {
  std::string Text;
  try {
    Text = PercentDecodeBytes(Value);
  } catch (const std::runtime_error&) {
    bool Raised = false;
    try {
      ParamToIDs(Value);
    } catch (const std::runtime_error&) {
      Raised = true;
    }
    FuzzCheck(Raised, "an ID list that does not decode was read");
    return;
  }
  std::vector<std::int32_t> Expected;
  std::size_t Start = 0;
  for (;;) {
    const std::size_t Comma = Text.find(',', Start);
    const std::string_view Piece = std::string_view(Text).substr(
        Start, Comma == std::string::npos ? std::string::npos : Comma - Start);
    if (const std::optional<std::int32_t> ID = ReferenceInt(Piece)) Expected.push_back(*ID);
    if (Comma == std::string::npos) break;
    Start = Comma + 1;
  }
  FuzzCheck(ParamToIDs(Value) == Expected, "an ID list read differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string Url(reinterpret_cast<const char*>(Data), Size);
  CheckInt(Url);

  TKTParamList Params;
  const std::string Command = ParseCommandUrl(Url, Params);
  FuzzCheck(Command.find('/') == std::string::npos, "a slash left in the command name");
  FuzzCheck(Command.find('?') == std::string::npos, "a question mark in the command name");
  FuzzCheck(Command.size() <= Url.size(), "the command name is longer than the URL");

  bool QuotedPiece = false;
  for (const std::string& Entry : Params.Entries()) {
    FuzzCheck(Entry.find('/') == std::string::npos, "a slash left in a query parameter");
    QuotedPiece = QuotedPiece || Entry.find('"') != std::string::npos;
  }

  // Without quotes the entries, joined again, are the tail of the URL after a "?", with
  // every slash turned into a backslash.
  if (!Params.Entries().empty() && Url.find('"') == std::string::npos && !QuotedPiece) {
    std::string Joined;
    for (std::size_t I = 0; I < Params.Entries().size(); ++I) {
      if (I > 0) Joined += '&';
      Joined += Params.Entries()[I];
    }
    std::string Turned = Url;
    for (char& C : Turned) {
      if (C == '/') C = '\\';
    }
    FuzzCheck(Turned.size() > Joined.size() && Turned.ends_with(Joined) &&
                  Turned[Turned.size() - Joined.size() - 1] == '?',
              "the entries do not give back the query");
  }

  // Lookup: each name finds the first entry with that name, case-insensitively.
  for (const std::string& Entry : Params.Entries()) {
    const std::size_t Equals = Entry.find('=');
    if (Equals == std::string::npos) continue;
    const std::string Name = Entry.substr(0, Equals);
    FuzzCheck(Params.Has(Name), "an entry's own name is not found");
    const std::string Value = Params.Value(Name);
    FuzzCheck(Params.IntValue(Name, 11) == ParamToInt(Value, 11),
              "IntValue differs from the integer rule on the value");
    CheckInt(Value);
    CheckIDs(Value);
    for (const std::string& Earlier : Params.Entries()) {
      const std::size_t EarlierEquals = Earlier.find('=');
      if (EarlierEquals == std::string::npos || EarlierEquals != Name.size()) continue;
      if (SameAscii(std::string_view(Earlier).substr(0, EarlierEquals), Name)) {
        FuzzCheck(Value == Earlier.substr(EarlierEquals + 1), "not the first matching entry");
        break;
      }
    }
  }
  FuzzCheck(!Params.Has("no such name \x01"), "a missing name is found");
  return 0;
}
