/*
 * Parses JSON text into a TKTJsonValue tree with a recursive-descent reader that keeps one byte
 * position, and writes JSON string and real literals. ReadDocument checks that the whole text is
 * UTF-8. ReadValue then dispatches on the first character to the object, array, string and number
 * readers, which advance FPos and recurse with a depth count. Every error goes through Fail, which
 * turns FPos into a line and column.
 */
#include "data/JsonValue.h"

#include <glib.h>

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// Deep enough for any file of the program; bounds the recursion on hostile input.
constexpr int MaxDepth = 64;

class TKTJsonReader {
 public:
  explicit TKTJsonReader(std::string_view Text) : FText(Text) {}

  // The text is validated only here, so ReadString copies bytes of 0x80 and up without checking
  // them again. Only whitespace may follow the value: "1 2" fails at the 2.
  TKTJsonValue ReadDocument() {
    if (!g_utf8_validate(FText.data(), static_cast<gssize>(FText.size()), nullptr))
      throw EKJsonSyntax("The file is not UTF-8 text");
    TKTJsonValue Value = ReadValue(0);
    SkipSpace();
    if (FPos != FText.size()) Fail("text after the end of the JSON value");
    return Value;
  }

 private:
  [[noreturn]] void Fail(const std::string& What) const {
    int Line = 1;
    std::size_t LineStart = 0;
    for (std::size_t I = 0; I < FPos && I < FText.size(); ++I) {
      if (FText[I] == '\n') {
        ++Line;
        LineStart = I + 1;
      }
    }
    throw EKJsonSyntax("line " + std::to_string(Line) + ", column " +
                       std::to_string(FPos - LineStart + 1) + ": " + What);
  }

  void SkipSpace() {
    while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\t' ||
                                   FText[FPos] == '\n' || FText[FPos] == '\r'))
      ++FPos;
  }

  bool AtEnd() const { return FPos >= FText.size(); }

  void Expect(char C) {
    SkipSpace();
    if (AtEnd()) Fail(std::string("the file ends where \"") + C + "\" was expected");
    if (FText[FPos] != C) Fail(std::string("\"") + C + "\" expected");
    ++FPos;
  }

  // Matches Word at FPos without skipping space and without looking at what follows. So "nullx"
  // reads null and then fails on the x.
  bool TakeWord(std::string_view Word) {
    if (FText.substr(FPos, Word.size()) != Word) return false;
    FPos += Word.size();
    return true;
  }

  // Depth is the number of enclosing arrays and objects, with the top value at 0. A value inside
  // 65 brackets fails, and an empty container at depth 64 still passes.
  TKTJsonValue ReadValue(int Depth) {
    if (Depth > MaxDepth) Fail("values nested too deeply");
    SkipSpace();
    if (AtEnd()) Fail("the file ends where a value was expected");
    TKTJsonValue Value;
    const char C = FText[FPos];
    if (C == '{') {
      ReadObject(Value, Depth);
    } else if (C == '[') {
      ReadArray(Value, Depth);
    } else if (C == '"') {
      Value.Kind = TKTJsonValue::TKind::Text;
      Value.Text = ReadString();
    } else if (C == '-' || (C >= '0' && C <= '9')) {
      ReadNumber(Value);
    } else if (TakeWord("true") || TakeWord("false")) {
      Value.Kind = TKTJsonValue::TKind::Bool;
      Value.Bool = C == 't';
    } else if (!TakeWord("null")) {
      Fail("a value expected");
    }
    return Value;
  }

  // The entries of an object or array after its opening bracket, up to Close.
  template <class TReadEntry>
  void ReadEntries(char Close, TReadEntry ReadEntry) {
    // Called with FPos on the opening bracket, and an empty container closes at once. Otherwise
    // entries are read while a comma follows, so a trailing comma as in [1,] makes the next entry
    // fail where a value or name is expected.
    ++FPos;
    SkipSpace();
    if (!AtEnd() && FText[FPos] == Close) {
      ++FPos;
      return;
    }
    for (;;) {
      ReadEntry();
      SkipSpace();
      if (AtEnd() || FText[FPos] != ',') break;
      ++FPos;
    }
    Expect(Close);
  }

  void ReadObject(TKTJsonValue& Value, int Depth) {
    Value.Kind = TKTJsonValue::TKind::Object;
    ReadEntries('}', [&] {
      SkipSpace();
      if (AtEnd() || FText[FPos] != '"') Fail("a member name expected");
      std::string Name = ReadString();
      if (Value.Find(Name) != nullptr) Fail("the member \"" + Name + "\" is given twice");
      Expect(':');
      Value.Members.push_back({std::move(Name), ReadValue(Depth + 1)});
    });
  }

  void ReadArray(TKTJsonValue& Value, int Depth) {
    Value.Kind = TKTJsonValue::TKind::Array;
    ReadEntries(']', [&] { Value.Items.push_back(ReadValue(Depth + 1)); });
  }

  unsigned ReadHex4() {
    unsigned Code = 0;
    for (int I = 0; I < 4; ++I, ++FPos) {
      if (AtEnd() || !g_ascii_isxdigit(FText[FPos])) Fail("four hex digits expected after \\u");
      Code = Code * 16 + static_cast<unsigned>(g_ascii_xdigit_value(FText[FPos]));
    }
    return Code;
  }

  std::string ReadString() {
    ++FPos;
    std::string Out;
    for (;;) {
      if (AtEnd()) Fail("the file ends inside a string");
      const char C = FText[FPos];
      if (C == '"') {
        ++FPos;
        return Out;
      }
      // Raw control bytes, such as a literal tab or newline, must be escaped in JSON text.
      if (static_cast<unsigned char>(C) < 0x20) Fail("a control character inside a string");
      if (C != '\\') {
        Out += C;
        ++FPos;
        continue;
      }
      ++FPos;
      if (AtEnd()) Fail("the file ends inside a string");
      const char E = FText[FPos++];
      switch (E) {
        case '"':
          Out += '"';
          break;
        case '\\':
          Out += '\\';
          break;
        case '/':
          Out += '/';
          break;
        case 'b':
          Out += '\b';
          break;
        case 'f':
          Out += '\f';
          break;
        case 'n':
          Out += '\n';
          break;
        case 'r':
          Out += '\r';
          break;
        case 't':
          Out += '\t';
          break;
        case 'u':
          AppendEscapedCode(Out);
          break;
        default:
          // Steps back so the reported column is that of the unknown escape letter.
          --FPos;
          Fail("an unknown escape in a string");
      }
    }
  }

  void AppendEscapedCode(std::string& Out) {
    unsigned Code = ReadHex4();
    if (Code >= 0xDC00 && Code <= 0xDFFF) Fail("a lone low surrogate in a string");
    if (Code >= 0xD800 && Code <= 0xDBFF) {
      if (!TakeWord("\\u")) Fail("a high surrogate without its low half in a string");
      const unsigned Low = ReadHex4();
      if (Low < 0xDC00 || Low > 0xDFFF) Fail("a high surrogate without its low half in a string");
      Code = 0x10000 + ((Code - 0xD800) << 10) + (Low - 0xDC00);
    }
    char Buffer[8];
    const gint Length = g_unichar_to_utf8(static_cast<gunichar>(Code), Buffer);
    Out.append(Buffer, static_cast<std::size_t>(Length));
  }

  // Checks the number grammar by hand before converting: an optional minus, an integer part
  // without a leading zero, then an optional fraction and exponent, each needing a digit. Hence
  // "-", "01", "1." and "1e+" fail, while "0", "-0" and "1.5E-3" pass.
  void ReadNumber(TKTJsonValue& Value) {
    const std::size_t Start = FPos;
    auto Digits = [&] {
      const std::size_t From = FPos;
      while (!AtEnd() && FText[FPos] >= '0' && FText[FPos] <= '9') ++FPos;
      return FPos - From;
    };
    if (FText[FPos] == '-') ++FPos;
    const std::size_t IntStart = FPos;
    const std::size_t IntDigits = Digits();
    if (IntDigits == 0) Fail("a digit expected");
    if (IntDigits > 1 && FText[IntStart] == '0') Fail("a number with a leading zero");
    bool Whole = true;
    if (!AtEnd() && FText[FPos] == '.') {
      ++FPos;
      Whole = false;
      if (Digits() == 0) Fail("a digit expected after the decimal point");
    }
    if (!AtEnd() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
      ++FPos;
      Whole = false;
      if (!AtEnd() && (FText[FPos] == '+' || FText[FPos] == '-')) ++FPos;
      if (Digits() == 0) Fail("a digit expected in the exponent");
    }
    const char* First = FText.data() + Start;
    const char* Last = FText.data() + FPos;
    // Whole only when there is neither fraction nor exponent, so "2e0" becomes a Real although its
    // value is whole.
    if (Whole) {
      Value.Kind = TKTJsonValue::TKind::Integer;
      auto [Ptr, Error] = std::from_chars(First, Last, Value.Integer);
      // A value outside int64, such as 9223372036854775808, fails instead of being clamped. FPos
      // goes back to Start so the column points at the number.
      if (Error != std::errc() || Ptr != Last) {
        FPos = Start;
        Fail("the integer " + std::string(First, Last) + " is too large");
      }
    } else {
      Value.Kind = TKTJsonValue::TKind::Real;
      auto [Ptr, Error] = std::from_chars(First, Last, Value.Real);
      // A value beyond double range, such as 1e400, reports out of range, and isfinite rejects any
      // infinite result.
      if (Error != std::errc() || Ptr != Last || !std::isfinite(Value.Real)) {
        FPos = Start;
        Fail("the number " + std::string(First, Last) + " is out of range");
      }
    }
  }

  std::string_view FText;
  std::size_t FPos = 0;
};

}  // namespace

const TKTJsonValue* TKTJsonValue::Find(std::string_view Name) const {
  for (const auto& [Key, Value] : Members) {
    if (Key == Name) return &Value;
  }
  return nullptr;
}

TKTJsonValue ParseJson(std::string_view Text) {
  return TKTJsonReader(Text).ReadDocument();
}

std::string JsonQuote(std::string_view Text) {
  std::string Out = "\"";
  for (const char C : Text) {
    switch (C) {
      case '"':
        Out += "\\\"";
        break;
      case '\\':
        Out += "\\\\";
        break;
      case '\n':
        Out += "\\n";
        break;
      case '\r':
        Out += "\\r";
        break;
      case '\t':
        Out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(C) < 0x20) {
          char Buffer[8];
          g_snprintf(Buffer, sizeof Buffer, "\\u%04x", static_cast<unsigned>(C));
          Out += Buffer;
        } else {
          Out += C;
        }
    }
  }
  return Out + "\"";
}

// to_chars without a format gives the shortest text that reads back the same. When that looks like
// an integer, ".0" is added so a reader sees a Real: 3.0 becomes "3.0", while 1e20 stays "1e+20".
std::string JsonReal(double Value) {
  char Buffer[64];
  auto [Ptr, Error] = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  std::string Out(Buffer, Ptr);
  if (Out.find_first_of(".e") == std::string::npos) Out += ".0";
  return Out;
}
