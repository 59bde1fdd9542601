// Command URLs of the "client" scheme and form-encoded post bodies: the command name, the
// parameter list with its lookup rules, percent decoding and the integer rule.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ICefPostData;

// The pieces of a query or post body exactly as they stood between the "&" separators;
// nothing in them is decoded.
class TKTParamList {
 public:
  void Clear() { FEntries.clear(); }
  void Add(std::string Entry) { FEntries.push_back(std::move(Entry)); }
  const std::vector<std::string>& Entries() const { return FEntries; }

  // The first entry whose name (the text before its first "=") equals Name, compared
  // case-insensitively, gives the value after that "="; no such entry gives "".
  std::string Value(std::string_view Name) const;
  bool Has(std::string_view Name) const;
  // The raw value read by the integer rule; Default when absent or not a number.
  std::int32_t IntValue(std::string_view Name, std::int32_t Default) const;

 private:
  const std::string* Find(std::string_view Name) const;

  std::vector<std::string> FEntries;
};

// The command name of a "client://Ordwell/..." URL; fills Params from its query.
std::string ParseCommandUrl(const std::string& Url, TKTParamList& Params);
// Clears Params and fills it with the "&"-separated pieces of Text.
void SplitParams(std::string_view Text, TKTParamList& Params);
// The first post-data element's bytes (up to a zero byte) split into Params; false when
// the request carries no post data.
bool ReadPostParams(const std::shared_ptr<ICefPostData>& PostData, TKTParamList& Params);
// "+" is a blank, "%%" one "%", "%XX" a byte; a truncated escape gives ""; a non-hex escape
// raises std::runtime_error.
std::string PercentDecodeBytes(std::string_view Value);
// PercentDecodeBytes read as UTF-8, ill-formed sequences replaced by U+FFFD.
std::string DecodeParam(std::string_view Value);
// Leading blanks, an optional sign, then decimal digits or hex digits after "$", "x",
// "X", "0x" or "0X", nothing after them, within 32 bits; otherwise Default.
std::int32_t ParamToInt(std::string_view Value, std::int32_t Default);
// A comma-separated list of IDs (the commas may be escaped as "%2C"), each read by the
// integer rule; a piece that is no number is left out.
std::vector<std::int32_t> ParamToIDs(std::string_view Value);
