/*
 * Parses JSON text in place as a pull reader: the caller asks Peek or Read for each value, then
 * NextItem or NextMember to step through arrays and objects. The reader keeps only a cursor into
 * the borrowed text, one frame per open bracket and the quote offsets of the names in open
 * objects. Read decodes scalars into FBool, FInteger, FReal or FString, and NextMember puts member
 * names in FName. Every error goes through Fail, which turns a byte offset into a line and column.
 * The quoting functions at the end build string and number literals for a JSON writer.
 */
#include "data/formats/JsonReader.h"

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// Deep enough for any file of the program; bounds the frames kept on hostile input.
constexpr std::size_t MaxDepth = 64;

// Marks a name place whose name holds an escape.
constexpr std::uint32_t EscapedName = 0x80000000u;

// Only the four white-space characters JSON allows, so any other control byte between tokens is
// left in place and refused by the step that follows.
bool IsSpace(char C) {
  return C == ' ' || C == '\t' || C == '\n' || C == '\r';
}

bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}

}  // namespace

TKTJsonReader::TKTJsonReader(std::string_view Text) : FText(Text) {
  // Checked first, so every offset later stored in FNames stays below the EscapedName bit.
  if (FText.size() > JsonMaxText) throw EKJsonSyntax("the text is longer than 1 GiB");
  // A byte order mark moves both the start and the cursor past it, so Fail counts lines and
  // columns from the first byte after it.
  if (FText.substr(0, 3) == "\xEF\xBB\xBF") FStart = FPos = 3;
  const gchar* End = nullptr;
  // g_utf8_validate_len stops at the first invalid sequence or NUL byte and sets End there, and
  // the byte at End tells the two messages apart. At and the private constructor rely on this
  // check having passed.
  if (!g_utf8_validate_len(FText.data(), FText.size(), &End)) {
    const std::size_t At = static_cast<std::size_t>(End - FText.data());
    Fail(FText[At] == '\0' ? "a NUL byte" : "not UTF-8 text", At);
  }
}

// Used only by At: the text was validated by the reader that found the offset, so no check is
// repeated, and the new reader starts with no open frames or names.
TKTJsonReader::TKTJsonReader(std::string_view Text, std::size_t Start, std::size_t Pos)
    : FText(Text), FStart(Start), FPos(Pos) {}

TKTJsonReader TKTJsonReader::At(std::size_t Offset) const {
  return TKTJsonReader(FText, FStart, Offset);
}

void TKTJsonReader::Fail(const std::string& What, std::size_t Offset) const {
  // Offsets past the end, as from the end-of-text checks, are clamped so the loop stays inside the
  // text.
  Offset = std::min(Offset, FText.size());
  std::size_t Line = 1;
  std::size_t LineStart = FStart;
  for (std::size_t I = FStart; I < Offset; ++I) {
    if (FText[I] == '\n') {
      ++Line;
      LineStart = I + 1;
    }
  }
  throw EKJsonSyntax("line " + std::to_string(Line) + ", column " +
                     std::to_string(Offset - LineStart + 1) + ": " + What);
}

void TKTJsonReader::SkipSpace() {
  while (FPos < FText.size() && IsSpace(FText[FPos])) ++FPos;
}

void TKTJsonReader::Expect(char C) {
  SkipSpace();
  if (AtEnd()) Fail(std::string("the file ends where \"") + C + "\" was expected");
  if (FText[FPos] != C) Fail(std::string("\"") + C + "\" expected");
  ++FPos;
}

// Matches Word at the cursor without a boundary check, so "trueX" takes "true" and leaves "X" to
// be refused by the next step.
bool TKTJsonReader::TakeWord(std::string_view Word) {
  if (FText.substr(FPos, Word.size()) != Word) return false;
  FPos += Word.size();
  return true;
}

// Pairs with At: a caller records this offset, skips the value, and later returns to it with a
// fresh reader.
std::size_t TKTJsonReader::ValueStart() {
  SkipSpace();
  return FPos;
}

// Classifies by the first character only, so a bad literal such as "tru" is found by Read, not
// here.
TKTJsonReader::TType TKTJsonReader::Peek() {
  SkipSpace();
  if (AtEnd()) Fail("the file ends where a value was expected");
  const char C = FText[FPos];
  switch (C) {
    case '{':
      return TType::Object;
    case '[':
      return TType::Array;
    case '"':
      return TType::Text;
    case 't':
    case 'f':
      return TType::Bool;
    case 'n':
      return TType::Null;
    default:
      break;
  }
  if (C != '-' && !IsDigit(C)) Fail("a value expected");
  // As ReadNumber decides: a fraction or an exponent makes a real number.
  for (std::size_t I = FPos + 1; I < FText.size(); ++I) {
    const char D = FText[I];
    // The same '.', 'e' or 'E' test ReadNumber uses, done without moving FPos: "12e3" gives Real,
    // "-42," gives Integer.
    if (D == '.' || D == 'e' || D == 'E') return TType::Real;
    if (!IsDigit(D)) break;
  }
  return TType::Integer;
}

TKTJsonReader::TType TKTJsonReader::Read() {
  // The depth check comes before the push below, so a value read while more than MaxDepth brackets
  // are open is refused, keeping FFrames bounded.
  if (FFrames.size() > MaxDepth) Fail("values nested too deeply");
  SkipSpace();
  if (AtEnd()) Fail("the file ends where a value was expected");
  const char C = FText[FPos];
  if (C == '{' || C == '[') {
    ++FPos;
    // A bracket only opens a frame. First lets the next NextItem or NextMember accept a closing
    // bracket without a comma, and Names records where this object's names will start in FNames.
    FFrames.push_back({C == '{', true, FNames.size()});
    return C == '{' ? TType::Object : TType::Array;
  }
  if (C == '"') {
    bool Escaped = false;
    // Escaped matters only for names; a value string is decoded into FString and the cursor moves
    // past its closing quote.
    FPos = ReadString(FPos, FString, Escaped);
    return TType::Text;
  }
  if (C == '-' || IsDigit(C)) return ReadNumber();
  // Only the first character is kept: after a successful TakeWord it tells true from false.
  if (TakeWord("true") || TakeWord("false")) {
    FBool = C == 't';
    return TType::Bool;
  }
  if (!TakeWord("null")) Fail("a value expected");
  return TType::Null;
}

// The frame's First flag decides whether a comma is needed. On the first call "]" closes an empty
// array and anything else is an item; later a comma means another item, and anything else must be
// "]" or Expect fails. The frame is popped only once the bracket is consumed.
bool TKTJsonReader::NextItem() {
  TFrame& Frame = FFrames.back();
  SkipSpace();
  if (Frame.First) {
    Frame.First = false;
    if (AtEnd() || FText[FPos] != ']') return true;
  } else if (!AtEnd() && FText[FPos] == ',') {
    ++FPos;
    return true;
  }
  Expect(']');
  FFrames.pop_back();
  return false;
}

// Same comma logic as NextItem, but a closing "}" goes through CloseObject, which checks for
// duplicate names before the frame is dropped. For a member, the offset of the name's opening
// quote is recorded and the cursor is left after the colon, at the value.
bool TKTJsonReader::NextMember() {
  TFrame& Frame = FFrames.back();
  SkipSpace();
  if (Frame.First) {
    Frame.First = false;
    if (!AtEnd() && FText[FPos] == '}') {
      ++FPos;
      CloseObject();
      return false;
    }
  } else if (!AtEnd() && FText[FPos] == ',') {
    ++FPos;
  } else {
    Expect('}');
    CloseObject();
    return false;
  }
  SkipSpace();
  if (AtEnd() || FText[FPos] != '"') Fail("a member name expected");
  const std::size_t NameStart = FPos;
  bool Escaped = false;
  FPos = ReadString(FPos, FName, Escaped);
  FNames.push_back(static_cast<std::uint32_t>(NameStart) | (Escaped ? EscapedName : 0));
  Expect(':');
  return true;
}

// Depth is taken before Read, so arrays and objects opened inside the value are walked until the
// frame count is back at its start. A scalar leaves the count unchanged, and the loop does not
// run.
void TKTJsonReader::Skip() {
  const std::size_t Depth = FFrames.size();
  Read();
  while (FFrames.size() > Depth) {
    if (FFrames.back().Object ? NextMember() : NextItem()) Read();
  }
}

void TKTJsonReader::Finish() {
  SkipSpace();
  if (!AtEnd()) Fail("text after the end of the JSON value");
}

int TKTJsonReader::CompareNames(std::uint32_t A, std::uint32_t B) {
  const auto Raw = [&](std::uint32_t Place) {
    const std::size_t Start = (Place & ~EscapedName) + 1;
    return FText.substr(Start, FText.find('"', Start) - Start);
  };
  if (((A | B) & EscapedName) == 0) return Raw(A).compare(Raw(B));
  bool Escaped = false;
  ReadString(A & ~EscapedName, FLeft, Escaped);
  ReadString(B & ~EscapedName, FRight, Escaped);
  return FLeft.compare(FRight);
}

// Sorting the names, equal ones in the order written, puts each duplicate right after its
// first; the one written earliest is named.
void TKTJsonReader::CloseObject() {
  // Only this object's names, from the frame's Names mark to the end, are sorted; the names of
  // enclosing objects sit below the mark, untouched.
  const auto First = FNames.begin() + static_cast<std::ptrdiff_t>(FFrames.back().Names);
  // Ties are broken by position. Example: in {"a":1,"b":2,"a":3} the names sit at 1, 7 and 13;
  // sorting gives a@1, a@13, b@7, so Twice becomes 13 and the message points at the second "a".
  std::sort(First, FNames.end(), [&](std::uint32_t A, std::uint32_t B) {
    const int Order = CompareNames(A, B);
    return Order != 0 ? Order < 0 : (A & ~EscapedName) < (B & ~EscapedName);
  });
  // Twice starts at the text size as a no-duplicate mark and takes the smallest offset of any
  // later copy, so with several duplicates the one nearest the object's start is reported.
  std::size_t Twice = FText.size();
  for (auto I = First; I != FNames.end() && I + 1 != FNames.end(); ++I) {
    if (CompareNames(I[0], I[1]) == 0) Twice = std::min<std::size_t>(Twice, I[1] & ~EscapedName);
  }
  if (Twice != FText.size()) {
    std::string Name;
    bool Escaped = false;
    // Decoded again so that an escaped name is shown as read.
    ReadString(Twice, Name, Escaped);
    Fail("the member \"" + Name + "\" is given twice", Twice);
  }
  // The names are erased before the frame is popped, because the frame's Names mark gives where
  // they start; the enclosing object's names are then the tail of FNames again.
  FNames.erase(First, FNames.end());
  FFrames.pop_back();
}

// Advances Pos past four hex digits of either case: "00e9" gives 0xE9, which is 233. A missing
// digit fails at its own position.
unsigned TKTJsonReader::ReadHex4(std::size_t& Pos) const {
  unsigned Code = 0;
  for (int I = 0; I < 4; ++I, ++Pos) {
    if (Pos >= FText.size() || !g_ascii_isxdigit(FText[Pos]))
      Fail("four hex digits expected after \\u", Pos);
    Code = Code * 16 + static_cast<unsigned>(g_ascii_xdigit_value(FText[Pos]));
  }
  return Code;
}

// The first loop only finds the closing quote, stepping over each backslash and the byte after it,
// to size one reservation. Decoding then appends each run of plain bytes at once and handles
// escapes one at a time; a byte below 0x20 stops a run and is refused.
std::size_t TKTJsonReader::ReadString(std::size_t Pos, std::string& Out, bool& Escaped) const {
  // The decoded text is never longer than the written one: one allocation of that size.
  std::size_t End = Pos + 1;
  while (End < FText.size() && FText[End] != '"') End += FText[End] == '\\' ? 2 : 1;
  Out.clear();
  Out.reserve(std::min(End, FText.size()) - Pos);
  ++Pos;
  for (;;) {
    const std::size_t Run = Pos;
    while (Pos < FText.size() && FText[Pos] != '"' && FText[Pos] != '\\' &&
           static_cast<unsigned char>(FText[Pos]) >= 0x20)
      ++Pos;
    Out.append(FText.data() + Run, Pos - Run);
    if (Pos >= FText.size()) Fail("the file ends inside a string", Pos);
    if (FText[Pos] == '"') return Pos + 1;
    if (FText[Pos] != '\\') Fail("a control character inside a string", Pos);
    Escaped = true;
    const std::size_t Escape = Pos++;
    if (Pos >= FText.size()) Fail("the file ends inside a string", Pos);
    const char E = FText[Pos++];
    switch (E) {
      case '"':
      case '\\':
      case '/':
        Out += E;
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
      case 'u': {
        unsigned Code = ReadHex4(Pos);
        // No text of the program can hold it: it would end the text in the database.
        if (Code == 0) Fail("a NUL character (\\u0000) in a string", Escape);
        if (Code >= 0xDC00 && Code <= 0xDFFF) Fail("a lone low surrogate in a string", Escape);
        if (Code >= 0xD800 && Code <= 0xDBFF) {
          if (FText.substr(Pos, 2) != "\\u")
            Fail("a high surrogate without its low half in a string", Escape);
          Pos += 2;
          const unsigned Low = ReadHex4(Pos);
          if (Low < 0xDC00 || Low > 0xDFFF)
            Fail("a high surrogate without its low half in a string", Escape);
          Code = 0x10000 + ((Code - 0xD800) << 10) + (Low - 0xDC00);
        }
        // g_unichar_to_utf8 writes at most six bytes and returns the count: 0xE9 becomes the two
        // bytes C3 A9.
        char Buffer[8];
        const gint Length = g_unichar_to_utf8(static_cast<gunichar>(Code), Buffer);
        Out.append(Buffer, static_cast<std::size_t>(Length));
        break;
      }
      default:
        Fail("an unknown escape in a string", Pos - 1);
    }
  }
}

// Checks the JSON number grammar by hand before from_chars, which on its own would accept "01": an
// optional minus, digits without a leading zero ("0" and "-0" pass, "01" fails), then an optional
// fraction and an optional signed exponent.
TKTJsonReader::TType TKTJsonReader::ReadNumber() {
  const std::size_t Start = FPos;
  auto Digits = [&] {
    const std::size_t From = FPos;
    while (!AtEnd() && IsDigit(FText[FPos])) ++FPos;
    return FPos - From;
  };
  if (FText[FPos] == '-') ++FPos;
  const std::size_t IntStart = FPos;
  const std::size_t IntDigits = Digits();
  if (IntDigits == 0) Fail("a digit expected");
  if (IntDigits > 1 && FText[IntStart] == '0') Fail("a number with a leading zero", Start);
  // Whole stays true only without a '.' or an exponent, matching Peek's choice between Integer and
  // Real.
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
  if (Whole) {
    // from_chars reports result_out_of_range beyond the int64_t range, as for 9223372036854775808,
    // so such an integer fails instead of being clamped.
    auto [Ptr, Error] = std::from_chars(First, Last, FInteger);
    if (Error != std::errc() || Ptr != Last)
      Fail("the integer " + std::string(First, Last) + " is too large", Start);
    return TType::Integer;
  }
  auto [Ptr, Error] = std::from_chars(First, Last, FReal);
  // 1e400 fails here, by the range error or by isfinite, instead of reading as infinity.
  if (Error != std::errc() || Ptr != Last || !std::isfinite(FReal))
    Fail("the number " + std::string(First, Last) + " is out of range", Start);
  return TType::Real;
}

void AppendJsonQuoted(std::string& Out, std::string_view Text) {
  Out += '"';
  std::size_t Plain = 0;  // the start of the run of characters copied as they are
  for (std::size_t Index = 0; Index < Text.size(); ++Index) {
    const auto C = static_cast<unsigned char>(Text[Index]);
    if (C >= 0x20 && C != '"' && C != '\\') continue;
    Out.append(Text, Plain, Index - Plain);
    Plain = Index + 1;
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
      default: {
        char Buffer[8];
        g_snprintf(Buffer, sizeof Buffer, "\\u%04x", static_cast<unsigned>(C));
        Out += Buffer;
      }
    }
  }
  Out.append(Text, Plain, Text.size() - Plain);
  Out += '"';
}

std::string JsonQuote(std::string_view Text) {
  std::string Out;
  // Exactly enough when nothing needs escaping; escapes make the string grow.
  Out.reserve(Text.size() + 2);
  AppendJsonQuoted(Out, Text);
  return Out;
}

// std::to_chars without a format gives the shortest text that reads back as Value. A whole number
// such as 3.0 comes out as "3", so ".0" is appended to keep it Real for Peek; "1e+21" already has
// an exponent.
std::string JsonReal(double Value) {
  char Buffer[64];
  auto [Ptr, Error] = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  std::string Out(Buffer, Ptr);
  if (Out.find_first_of(".e") == std::string::npos) Out += ".0";
  return Out;
}
