// Form-encoded text: the split into entries and the decoding of values.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "browser/UrlParams.h"

namespace {

bool IsHex(char C) {
  return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F');
}

// Whether decoding must fail: a "%" (not "%%") followed by two characters that are not both
// hexadecimal digits, before any truncated escape ends the decoding.
bool HasBadEscape(std::string_view Value) {
  for (std::size_t I = 0; I < Value.size(); ++I) {
    if (Value[I] != '%') continue;
    if (I + 1 < Value.size() && Value[I + 1] == '%') {
      ++I;
      continue;
    }
    if (I + 2 >= Value.size()) return false;
    if (!IsHex(Value[I + 1]) || !IsHex(Value[I + 2])) return true;
    I += 2;
  }
  return false;
}

void CheckDecode(std::string_view Value) {
  const bool MustFail = HasBadEscape(Value);
  std::string Decoded;
  try {
    Decoded = DecodeParam(Value);
  } catch (const std::runtime_error&) {
    FuzzCheck(MustFail, "a value without a bad escape raised: " + std::string(Value));
    return;
  }
  FuzzCheck(!MustFail, "a bad escape was decoded: " + std::string(Value));
  FuzzCheck(IsUtf8(Decoded), "decoded text is not UTF-8");
  const std::string Bytes = PercentDecodeBytes(Value);
  FuzzCheck(Bytes.size() <= Value.size(), "decoding made the value longer");
  // Text without "%" and "+" decodes to itself (ill-formed UTF-8 aside).
  if (Value.find_first_of("%+") == std::string_view::npos) {
    FuzzCheck(Bytes == Value, "plain text changed by decoding");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  TKTParamList Params;
  Params.Add("left over");
  SplitParams(Text, Params);
  std::size_t Total = 0;
  for (const std::string& Entry : Params.Entries()) Total += Entry.size();
  FuzzCheck(Total <= Text.size(), "the entries hold more than the text");
  if (Text.empty()) FuzzCheck(Params.Entries().empty(), "empty text gave entries");
  if (Text.find('"') == std::string_view::npos) {
    // Without quotes there is one entry per "&" plus one.
    std::size_t Separators = 0;
    for (const char C : Text) Separators += C == '&';
    FuzzCheck(Text.empty() || Params.Entries().size() == Separators + 1, "wrong number of entries");
  }
  CheckDecode(Text);
  for (const std::string& Entry : Params.Entries()) {
    const std::size_t Equals = Entry.find('=');
    CheckDecode(Equals == std::string::npos ? Entry : Entry.substr(Equals + 1));
  }
  return 0;
}
