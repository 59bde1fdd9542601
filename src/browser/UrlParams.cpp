/*
 * Cuts command URLs and form-encoded bodies into raw "&"-separated entries, and turns those
 * entries into text or numbers only when a caller asks. ParseCommandUrl takes the name after the
 * host and gives the query to SplitParams, and ReadPostParams gives a post body to the same
 * splitter, so both arrive in TKTParamList in one shape. Each caller decodes by choosing
 * PercentDecodeBytes, DecodeParam, ParamToInt or ParamToIDs.
 */
#include "browser/UrlParams.h"

#include <algorithm>
#include <stdexcept>

#include "base/AsciiText.h"
#include "base/Utf8Text.h"
#include "browser/CommandUrls.h"
#include "engine/Engine.h"

namespace {

// ParamToInt also reads decimal digits through this, rejecting any value at or above the base.
int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// A quoted piece: Text[Pos] is the opening quote. Returns false (Pos untouched) when no
// closing quote follows; such a piece is then taken literally.
bool ReadQuoted(std::string_view Text, std::size_t& Pos, std::string& Piece) {
  std::string Out;
  // For the text "a""b"&c, quotes included, the piece is a"b and Pos ends on the "&".
  std::size_t I = Pos + 1;
  while (I < Text.size()) {
    if (Text[I] == '"') {
      if (I + 1 < Text.size() && Text[I + 1] == '"') {
        Out.push_back('"');
        I += 2;
        continue;
      }
      Piece = std::move(Out);
      Pos = I + 1;
      return true;
    }
    Out.push_back(Text[I]);
    ++I;
  }
  return false;
}

}  // namespace

const std::string* TKTParamList::Find(std::string_view Name) const {
  // The first matching entry wins, so a repeated name keeps its first value. An entry with no "="
  // has no name and is never found, so Has is false for a bare "flag".
  for (const std::string& Entry : FEntries) {
    const std::size_t Equals = Entry.find('=');
    if (Equals == std::string::npos) continue;
    if (SameTextAscii(std::string_view(Entry).substr(0, Equals), Name)) return &Entry;
  }
  return nullptr;
}

std::string TKTParamList::Value(std::string_view Name) const {
  const std::string* Entry = Find(Name);
  return Entry ? Entry->substr(Entry->find('=') + 1) : std::string();
}

bool TKTParamList::Has(std::string_view Name) const {
  return Find(Name) != nullptr;
}

std::int32_t TKTParamList::IntValue(std::string_view Name, std::int32_t Default) const {
  return ParamToInt(Value(Name), Default);
}

std::string ParseCommandUrl(const std::string& Url, TKTParamList& Params) {
  static const std::string Scheme = std::string(CommandScheme) + "://";
  // Without the scheme marker the text is cut as if the marker had begun one character
  // before the URL (the ninth character on).
  const std::size_t SchemePos = Url.find(Scheme);
  const std::size_t RestStart =
      SchemePos == std::string::npos ? Scheme.size() - 1 : SchemePos + Scheme.size();
  const std::string Rest = RestStart < Url.size() ? Url.substr(RestStart) : std::string();

  std::string Command;
  const std::size_t HostPos = Rest.find(CommandHost);
  if (HostPos != std::string::npos) {
    const std::size_t CommandStart = HostPos + CommandHost.size() + 1;
    if (CommandStart < Rest.size()) Command = Rest.substr(CommandStart);
  }
  for (char& C : Command) {
    if (C == '/') C = '\\';
  }
  const std::size_t Question = Command.find('?');
  if (Question == std::string::npos) return Command;
  SplitParams(std::string_view(Command).substr(Question + 1), Params);
  Command.resize(Question);
  return Command;
}

void SplitParams(std::string_view Text, TKTParamList& Params) {
  Params.Clear();
  std::size_t Pos = 0;
  while (Pos < Text.size()) {
    std::string Piece;
    // A piece is quoted only when it starts with a quote that has a closing one later; the quotes
    // are dropped, so "x&y"&b=2 gives x&y and b=2. Text between a closing quote and the next "&"
    // becomes a piece of its own.
    if (!(Text[Pos] == '"' && ReadQuoted(Text, Pos, Piece))) {
      const std::size_t End = std::min(Text.find('&', Pos), Text.size());
      Piece = std::string(Text.substr(Pos, End - Pos));
      Pos = End;
    }
    Params.Add(std::move(Piece));
    if (Pos < Text.size() && Text[Pos] == '&') {
      ++Pos;
      // A trailing "&" adds one more, empty entry: "a=1&" gives "a=1" and "". Empty Text gives no
      // entries at all.
      if (Pos == Text.size()) Params.Add(std::string());
    }
  }
}

bool ReadPostParams(const std::shared_ptr<ICefPostData>& PostData, TKTParamList& Params) {
  if (!PostData || PostData->GetElementCount() == 0) return false;
  std::string Text;
  if (const auto Element = PostData->GetElement(0)) {
    Text.resize(Element->GetBytesCount());
    // GetBytes may deliver fewer bytes than counted, so the string shrinks to what was read. Only
    // element 0 is read; a null element leaves Text empty, which still clears Params and returns
    // true.
    Text.resize(Element->GetBytes(Text.size(), Text.data()));
    const std::size_t Zero = Text.find('\0');
    if (Zero != std::string::npos) Text.resize(Zero);
  }
  SplitParams(Text, Params);
  return true;
}

std::string PercentDecodeBytes(std::string_view Value) {
  std::string Out;
  Out.reserve(Value.size());
  for (std::size_t I = 0; I < Value.size(); ++I) {
    const char C = Value[I];
    if (C == '+') {
      Out.push_back(' ');
    } else if (C != '%') {
      Out.push_back(C);
    } else if (I + 1 < Value.size() && Value[I + 1] == '%') {
      Out.push_back('%');
      ++I;
    } else if (I + 2 >= Value.size()) {
      return std::string();
    } else {
      const int High = HexDigit(Value[I + 1]);
      const int Low = HexDigit(Value[I + 2]);
      if (High < 0 || Low < 0) {
        throw std::runtime_error("Cannot decode the escape \"" + std::string(Value.substr(I, 3)) +
                                 "\" in a parameter value");
      }
      Out.push_back(static_cast<char>(High * 16 + Low));
      I += 2;
    }
  }
  return Out;
}

std::string DecodeParam(std::string_view Value) {
  return Utf8Sanitize(PercentDecodeBytes(Value));
}

std::int32_t ParamToInt(std::string_view Value, std::int32_t Default) {
  std::size_t I = 0;
  while (I < Value.size() && (Value[I] == ' ' || Value[I] == '\t')) ++I;
  bool Negative = false;
  if (I < Value.size() && (Value[I] == '+' || Value[I] == '-')) {
    Negative = Value[I] == '-';
    ++I;
  }
  int Base = 10;
  const std::string_view Tail = Value.substr(I);
  if (Tail.starts_with("0x") || Tail.starts_with("0X")) {
    Base = 16;
    I += 2;
  } else if (!Tail.empty() && (Tail[0] == '$' || Tail[0] == 'x' || Tail[0] == 'X')) {
    Base = 16;
    I += 1;
  }
  // A sign or prefix with no digits after it ("-", "0x", "$") gives Default, and so does an empty
  // Value. Any trailing character, blanks included ("12 "), does the same.
  if (I >= Value.size()) return Default;
  // Magnitude limit: 2^31 for a negative number, 2^31 - 1 otherwise.
  const std::int64_t Limit = Negative ? 2147483648LL : 2147483647LL;
  std::int64_t Magnitude = 0;
  for (; I < Value.size(); ++I) {
    const int Digit = HexDigit(Value[I]);
    if (Digit < 0 || Digit >= Base) return Default;
    Magnitude = Magnitude * Base + Digit;
    // Checked after every digit, so Magnitude stays below 16 * 2^31 + 16 and never overflows
    // int64. "-2147483648" gives the int32 minimum; "2147483648" gives Default.
    if (Magnitude > Limit) return Default;
  }
  return static_cast<std::int32_t>(Negative ? -Magnitude : Magnitude);
}

std::vector<std::int32_t> ParamToIDs(std::string_view Value) {
  std::vector<std::int32_t> IDs;
  const std::string Text = PercentDecodeBytes(Value);
  std::size_t Start = 0;
  while (Start <= Text.size()) {
    const std::size_t Comma = std::min(Text.find(',', Start), Text.size());
    const std::string_view Piece = std::string_view(Text).substr(Start, Comma - Start);
    // Two different defaults tell a piece that is no number from a real one.
    const std::int32_t ID = ParamToInt(Piece, 0);
    // "0" reads as 0 with both defaults and is kept as ID 0; "x" reads as 0 and 1 and is dropped.
    // The "<=" loop also reads the empty piece after a trailing comma, or of empty Text, and drops
    // it the same way.
    if (ID != 0 || ParamToInt(Piece, 1) == 0) IDs.push_back(ID);
    Start = Comma + 1;
  }
  return IDs;
}
