#include "base/HtmlText.h"

#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "base/Utf8Text.h"

namespace {

// What the escape must look at: the five markup characters, NUL, the line breaks and every
// byte of a multi-byte sequence; everything else is copied in runs.
constexpr std::array<bool, 256> SpecialBytes = [] {
  std::array<bool, 256> Table{};
  for (const unsigned char Char : std::string_view("&<>\"'\r\n")) Table[Char] = true;
  Table[0] = true;
  for (int Byte = 0x80; Byte < 0x100; ++Byte) Table[Byte] = true;
  return Table;
}();

// What each byte below 0x80 is written as when it is not copied: the markup characters'
// entities and NUL's U+FFFD; Size 0 for every other byte. Eight bytes each, so that any of
// them is copied with one move.
struct TEntity {
  char Text[8];
  std::size_t Size;
};
constexpr std::array<TEntity, 128> Entities = [] {
  std::array<TEntity, 128> Table{};
  const auto Set = [&Table](char Char, std::string_view Entity) {
    TEntity& Item = Table[static_cast<unsigned char>(Char)];
    for (std::size_t Index = 0; Index < Entity.size(); ++Index) Item.Text[Index] = Entity[Index];
    Item.Size = Entity.size();
  };
  Set('&', "&amp;");
  Set('<', "&lt;");
  Set('>', "&gt;");
  Set('"', "&quot;");
  Set('\'', "&#39;");
  Set('\0', Utf8ReplacementCharacter);
  return Table;
}();

// Copies the plain bytes at Next to Put, at most 16, up to the first special byte (or a
// control character). Stored texts are mostly runs of plain ASCII, so they are scanned and
// copied 16 bytes at a time where the processor allows; Put must have room for 16.
void CopyPlain(const char*& Next, const char* End, char*& Put) {
#ifdef __SSE2__
  if (End - Next >= 16) {
    const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Next));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Put), Bytes);
    // & and ' differ in the lowest bit, < and > in the second; a signed comparison below CR
    // finds NUL, CR, LF and every byte of a multi-byte sequence, and also the other control
    // characters, which the caller copies as they are.
    const __m128i Found = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(Bytes, _mm_set1_epi8(0x01)), _mm_set1_epi8('\'')),
                     _mm_cmpeq_epi8(_mm_or_si128(Bytes, _mm_set1_epi8(0x02)), _mm_set1_epi8('>'))),
        _mm_or_si128(_mm_cmpeq_epi8(Bytes, _mm_set1_epi8('"')),
                     _mm_cmplt_epi8(Bytes, _mm_set1_epi8('\r' + 1))));
    const unsigned Mask = static_cast<unsigned>(_mm_movemask_epi8(Found));
    const int Plain = Mask != 0 ? __builtin_ctz(Mask) : 16;
    Next += Plain;
    Put += Plain;
    return;
  }
#endif
  for (const char* Stop = End - Next > 16 ? Next + 16 : End;
       Next < Stop && !SpecialBytes[static_cast<unsigned char>(*Next)];)
    *Put++ = *Next++;
}

}  // namespace

bool StepLineBreak(const char*& Next, const char* End, bool& AfterCR) {
  const bool CR = *Next++ == '\r';
  const bool Written = CR || !AfterCR;
  AfterCR = CR && Next == End;
  if (CR && Next != End && *Next == '\n') ++Next;
  return Written;
}

THtmlTextEscape::THtmlTextEscape(std::string_view Text, bool& AfterCR)
    : FText(Text), FNext(Text.data()), FEnd(Text.data() + Text.size()), FAfterCR(AfterCR) {
  if (Text.empty() || Text.front() != '\n') FAfterCR = false;
}

char* THtmlTextEscape::Write(char* Out, const char* Limit) {
  const char* Next = FNext;
  const char* const End = FEnd;
  // One step writes at most 16 plain bytes and 8 for the special byte after them.
  static_assert(StepRoom >= 24);
  while (Next < End && Out <= Limit) {
    CopyPlain(Next, End, Out);
    if (Next == End) break;
    const auto Byte = static_cast<unsigned char>(*Next);
    if (!SpecialBytes[Byte]) {
      *Out++ = *Next++;
      continue;
    }
    // Entities and two-byte sequences (accented letters) are the common cases. Which of them
    // comes next in a stored text cannot be guessed, so they are written without a branch
    // on which it is.
    const auto Second = static_cast<unsigned char>(End - Next > 1 ? Next[1] : 0);
    const bool Pair = Byte >= 0xC2 && Byte <= 0xDF && (Second & 0xC0) == 0x80;
    const TEntity& Entity = Entities[Byte & 0x7F];
    if (Pair || (Byte < 0x80 && Entity.Size != 0)) {
      const char PairText[8] = {static_cast<char>(Byte), static_cast<char>(Second)};
      std::memcpy(Out, Pair ? PairText : Entity.Text, 8);
      Out += Pair ? 2 : Entity.Size;
      Next += Pair ? 2 : 1;
      continue;
    }
    if (Byte < 0x80) {  // CR or LF
      if (StepLineBreak(Next, End, FAfterCR)) {
        *Out++ = '\r';
        *Out++ = '\n';
      }
      continue;
    }
    const int Length = Utf8SequenceLength(FText, static_cast<std::size_t>(Next - FText.data()));
    if (Length > 0) {
      std::memcpy(Out, Next, static_cast<std::size_t>(Length));
      Out += Length;
      Next += Length;
    } else {
      std::memcpy(Out, Utf8ReplacementCharacter.data(), Utf8ReplacementCharacter.size());
      Out += Utf8ReplacementCharacter.size();
      Next += -Length;
    }
  }
  FNext = Next;
  return Out;
}

void AppendHtmlText(std::string& Out, std::string_view Text) {
  bool AfterCR = false;
  THtmlTextEscape Escape(Text, AfterCR);
  char Buffer[2048];
  while (!Escape.Done()) {
    char* const Put = Escape.Write(Buffer, Buffer + sizeof Buffer - THtmlTextEscape::StepRoom);
    Out.append(Buffer, static_cast<std::size_t>(Put - Buffer));
  }
}

std::string HtmlEscape(std::string_view Text) {
  std::string Result;
  Result.reserve(Text.size());
  AppendHtmlText(Result, Text);
  return Result;
}
