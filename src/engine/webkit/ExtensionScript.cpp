/*
 * Turns an extension's text into page script and carries its native calls as text.
 * TranslateExtensionCode puts CallHelper in front of the code and rewrites each "native function"
 * declaration that is outside literals and comments into a stub. The stub sends a synchronous GET
 * to the ordwell-ext scheme, whose host and path must match ExtensionCallScheme and the prefix
 * ParseExtensionCall checks. ParseExtensionCall reads that URL back into a TExtensionCall.
 * ExtensionCallAnswer builds the reply that the helper decodes. The kind letters in the helper's
 * encode/decode must stay in step with EncodeScriptValue and DecodeScriptValue.
 */
#include "engine/webkit/ExtensionScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

// Defined once per page (every extension script carries it). Calls are synchronous requests,
// so the native result is there when the function returns; a false answer throws its text.
constexpr std::string_view CallHelper = R"JS(
if (typeof __OrdwellNativeCall !== "function") {
  var __OrdwellNativeCall = (function() {
    var serial = 0;
    function encode(v) {
      switch (typeof v) {
        case "boolean": return "b" + (v ? "1" : "0");
        case "number":
          return (Number.isInteger(v) && v >= -2147483648 && v <= 2147483647)
              ? "i" + v : "d" + String(v);
        case "string": return "s" + v;
        default: return v === null ? "n" : "u";
      }
    }
    function decode(t) {
      var kind = t.charAt(0), rest = t.substring(1);
      switch (kind) {
        case "b": return rest === "1";
        case "i": case "d": return Number(rest);
        case "s": return rest;
        case "n": return null;
        default: return undefined;
      }
    }
    return function(ext, name, args) {
      var q = "e=" + encodeURIComponent(ext) + "&n=" + encodeURIComponent(name);
      for (var i = 0; i < args.length; i++) q += "&a=" + encodeURIComponent(encode(args[i]));
      var x = new XMLHttpRequest();
      x.open("GET", "ordwell-ext://call/?" + q + "&r=" + (++serial), false);
      x.send();
      var t = x.responseText;
      if (x.status !== 200 || t.length === 0) throw new Error("Native call failed");
      if (t.charAt(0) !== "1") throw new Error(t.substring(1));
      return decode(t.substring(1));
    };
  })();
}
)JS";

bool IsIdentStart(char C) {
  // The cast to unsigned char keeps bytes above 127 from reaching isalpha as negative values,
  // which the C library does not allow.
  return std::isalpha(static_cast<unsigned char>(C)) || C == '_' || C == '$';
}
bool IsIdentChar(char C) {
  return IsIdentStart(C) || std::isdigit(static_cast<unsigned char>(C));
}
bool IsSpace(char C) {
  return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f' || C == '\v';
}

// A script string literal for Text (used for names only, which need no more than this).
std::string Quote(const std::string& Text) {
  // Only quote and backslash are escaped; for example a"b becomes "a\"b".
  std::string Out = "\"";
  for (char C : Text) {
    if (C == '"' || C == '\\') Out += '\\';
    Out += C;
  }
  return Out + "\"";
}

// At Code[Pos], a declaration "native function Name(Params);". On success, Name and Params are
// set and End is the position after it.
bool MatchNativeDeclaration(const std::string& Code, std::size_t Pos, std::string& Name,
                            std::string& Params, std::size_t& End) {
  // A word matches only when no identifier character follows it, so "natives" or "functional" do
  // not count as keywords.
  auto Keyword = [&](std::size_t& P, std::string_view Word) {
    if (Code.compare(P, Word.size(), Word) != 0) return false;
    std::size_t After = P + Word.size();
    if (After < Code.size() && IsIdentChar(Code[After])) return false;
    P = After;
    return true;
  };
  // The result tells whether any space was skipped, so "native" and "function" need whitespace
  // after each of them.
  auto SkipSpace = [&](std::size_t& P) {
    std::size_t Start = P;
    while (P < Code.size() && IsSpace(Code[P])) ++P;
    return P > Start;
  };
  std::size_t P = Pos;
  if (!Keyword(P, "native") || !SkipSpace(P) || !Keyword(P, "function") || !SkipSpace(P))
    return false;
  if (P >= Code.size() || !IsIdentStart(Code[P])) return false;
  std::size_t NameStart = P;
  while (P < Code.size() && IsIdentChar(Code[P])) ++P;
  Name = Code.substr(NameStart, P - NameStart);
  // Space between the name and "(" is optional and is dropped from the output.
  SkipSpace(P);
  if (P >= Code.size() || Code[P] != '(') return false;
  // Params is the raw text up to the first ")", copied into the stub unchanged.
  std::size_t Close = Code.find(')', P);
  if (Close == std::string::npos) return false;
  Params = Code.substr(P + 1, Close - P - 1);
  P = Close + 1;
  std::size_t AfterParams = P;
  SkipSpace(P);
  // A trailing semicolon, even after spaces, is consumed with the declaration. Without one, End
  // stops right after ")", so following whitespace stays in the output.
  End = (P < Code.size() && Code[P] == ';') ? P + 1 : AfterParams;
  return true;
}

// Length of the string literal, template or comment starting at Code[Pos]; 0 when none starts.
std::size_t SkipLiteralOrComment(const std::string& Code, std::size_t Pos) {
  // A backslash skips the next character. An unterminated literal runs to the end of Code, and the
  // min keeps the length in range when an escape jumps past the end.
  char C = Code[Pos];
  if (C == '"' || C == '\'' || C == '`') {
    std::size_t P = Pos + 1;
    while (P < Code.size() && Code[P] != C) P += (Code[P] == '\\') ? 2 : 1;
    return std::min(P + 1, Code.size()) - Pos;
  }
  if (C == '/' && Pos + 1 < Code.size()) {
    if (Code[Pos + 1] == '/') {
      // The length stops before the line break, so the break itself is copied by the caller's
      // normal path.
      std::size_t End = Code.find_first_of("\n\r", Pos);
      return (End == std::string::npos ? Code.size() : End) - Pos;
    }
    if (Code[Pos + 1] == '*') {
      std::size_t End = Code.find("*/", Pos + 2);
      // An unterminated block comment takes the rest of Code.
      return (End == std::string::npos ? Code.size() : End + 2) - Pos;
    }
  }
  return 0;
}

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

std::string PercentDecode(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (std::size_t I = 0; I < Text.size(); ++I) {
    int High = -1, Low = -1;
    // A "%" needs two characters after it that are both hex digits. Otherwise it is copied as is,
    // so "%zz" stays "%zz", and "+" is never turned into a space.
    if (Text[I] == '%' && I + 2 < Text.size()) {
      High = HexValue(Text[I + 1]);
      Low = HexValue(Text[I + 2]);
    }
    if (High >= 0 && Low >= 0) {
      Out += static_cast<char>(High * 16 + Low);
      I += 2;
    } else {
      Out += Text[I];
    }
  }
  return Out;
}

}  // namespace

// The code is scanned left to right. For extension "math", "native function add(a, b);" becomes
// "function add(a, b){return __OrdwellNativeCall("math","add",arguments);}". The helper's typeof
// guard lets several extension scripts on one page share a single definition.
std::string TranslateExtensionCode(const std::string& Name, const std::string& Code) {
  std::string Out(CallHelper);
  std::size_t Pos = 0;
  while (Pos < Code.size()) {
    if (std::size_t Skip = SkipLiteralOrComment(Code, Pos); Skip > 0) {
      Out.append(Code, Pos, Skip);
      Pos += Skip;
      continue;
    }
    // This check keeps a match from starting inside a longer word such as "xnative".
    bool AtWordStart = Pos == 0 || !IsIdentChar(Code[Pos - 1]);
    std::string Function, Params;
    std::size_t End = 0;
    if (AtWordStart && MatchNativeDeclaration(Code, Pos, Function, Params, End)) {
      Out += "function " + Function + "(" + Params + "){return __OrdwellNativeCall(" + Quote(Name) +
             "," + Quote(Function) + ",arguments);}";
      Pos = End;
      continue;
    }
    Out += Code[Pos++];
  }
  return Out;
}

// The prefix check is exact and case-sensitive. Call is reset first so that arguments from an
// earlier call cannot remain. Pairs without "=" and unknown keys are ignored; the helper's "r"
// serial, which only makes each URL unique, is one such key. A repeated "e" or "n" keeps its last
// value, and each "a" is appended in order. On false, Call may already hold part of the URL.
bool ParseExtensionCall(const std::string& Url, TExtensionCall& Call) {
  const std::string Prefix = std::string(ExtensionCallScheme) + "://call/?";
  if (Url.compare(0, Prefix.size(), Prefix) != 0) return false;
  Call = TExtensionCall{};
  bool HaveExtension = false, HaveFunction = false;
  std::string_view Query(Url);
  Query.remove_prefix(Prefix.size());
  while (!Query.empty()) {
    std::size_t Amp = Query.find('&');
    std::string_view Pair = Query.substr(0, Amp);
    // The last pair has no "&" after it; the query then becomes empty and the loop ends.
    Query = Amp == std::string_view::npos ? std::string_view() : Query.substr(Amp + 1);
    std::size_t Eq = Pair.find('=');
    if (Eq == std::string_view::npos) continue;
    std::string_view Key = Pair.substr(0, Eq);
    std::string Value = PercentDecode(Pair.substr(Eq + 1));
    if (Key == "e") {
      Call.Extension = std::move(Value);
      HaveExtension = true;
    } else if (Key == "n") {
      Call.Function = std::move(Value);
      HaveFunction = true;
    } else if (Key == "a") {
      Call.Arguments.push_back(DecodeScriptValue(Value));
    }
  }
  return HaveExtension && HaveFunction;
}

// NaN and the infinities are spelled the way script String() spells them, so the helper's
// Number(rest) reads them back. Other doubles use to_chars, which does not depend on the locale;
// for example 0.1 gives "d0.1".
std::string EncodeScriptValue(const std::shared_ptr<ICefv8Value>& Value) {
  if (!Value) return "u";
  switch (Value->GetKind()) {
    case ICefv8Value::TKind::Undefined:
      return "u";
    case ICefv8Value::TKind::Null:
      return "n";
    case ICefv8Value::TKind::Bool:
      return Value->GetIntValue() != 0 ? "b1" : "b0";
    case ICefv8Value::TKind::Int:
      return "i" + std::to_string(Value->GetIntValue());
    case ICefv8Value::TKind::Double: {
      double D = Value->GetDoubleValue();
      if (std::isnan(D)) return "dNaN";
      if (std::isinf(D)) return D > 0 ? "dInfinity" : "d-Infinity";
      // Shortest round-trip form, always with a point whatever the locale.
      char Buffer[64];
      auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, D);
      return "d" + std::string(Buffer, Result.ptr);
    }
    case ICefv8Value::TKind::String:
      return "s" + Value->GetStringValue();
  }
  // Any kind not listed above is sent as undefined.
  return "u";
}

// Whatever cannot be read gives undefined, including an empty text, an unknown letter, "u",
// "i12x", or "i3000000000", which overflows 32 bits. Any "b" payload other than "1" gives false.
// The helper sends "i" only for integers in the 32-bit range and "d" for all other numbers.
std::shared_ptr<ICefv8Value> DecodeScriptValue(const std::string& Text) {
  if (Text.empty()) return ICefv8Value::CreateUndefined();
  std::string Rest = Text.substr(1);
  switch (Text[0]) {
    case 'n':
      return ICefv8Value::CreateNull();
    case 'b':
      return ICefv8Value::CreateBool(Rest == "1");
    case 's':
      return ICefv8Value::CreateString(std::move(Rest));
    case 'i': {
      std::int32_t I = 0;
      auto Result = std::from_chars(Rest.data(), Rest.data() + Rest.size(), I);
      if (Result.ec == std::errc() && Result.ptr == Rest.data() + Rest.size())
        return ICefv8Value::CreateInt(I);
      break;
    }
    case 'd': {
      if (Rest == "NaN") return ICefv8Value::CreateDouble(std::nan(""));
      if (Rest == "Infinity") return ICefv8Value::CreateDouble(HUGE_VAL);
      if (Rest == "-Infinity") return ICefv8Value::CreateDouble(-HUGE_VAL);
      double D = 0;
      auto Result = std::from_chars(Rest.data(), Rest.data() + Rest.size(), D);
      if (Result.ec == std::errc() && Result.ptr == Rest.data() + Rest.size())
        return ICefv8Value::CreateDouble(D);
      break;
    }
    default:
      break;
  }
  return ICefv8Value::CreateUndefined();
}

// For example, a handled call returning int 3 gives "1i3". "0" followed by the text makes the
// helper throw an Error with that text.
std::string ExtensionCallAnswer(bool Handled, const std::shared_ptr<ICefv8Value>& RetVal,
                                const std::string& Exception) {
  return Handled ? "1" + EncodeScriptValue(RetVal) : "0" + Exception;
}
