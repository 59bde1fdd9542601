#include "browser/PageWriter.h"

#include <array>
#include <charconv>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "browser/Utf8Text.h"

namespace {

// What AppendEscaped must look at: the five markup characters, the line breaks and every
// byte of a multi-byte sequence; everything else is copied in runs.
constexpr std::array<bool, 256> SpecialBytes = [] {
  std::array<bool, 256> Table{};
  for (const unsigned char Char : std::string_view("&<>\"'\r\n")) Table[Char] = true;
  for (int Byte = 0x80; Byte < 0x100; ++Byte) Table[Byte] = true;
  return Table;
}();

// The first special byte at or after Next, or End. Stored texts are mostly long runs of
// plain ASCII, so they are scanned 16 bytes at a time where the processor allows.
const char* NextSpecial(const char* Next, const char* End) {
#ifdef __SSE2__
  const __m128i Specials[] = {_mm_set1_epi8('&'), _mm_set1_epi8('<'),  _mm_set1_epi8('>'),
                              _mm_set1_epi8('"'), _mm_set1_epi8('\''), _mm_set1_epi8('\r'),
                              _mm_set1_epi8('\n')};
  for (; End - Next >= 16; Next += 16) {
    const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Next));
    __m128i Found = _mm_setzero_si128();
    for (const __m128i& Special : Specials)
      Found = _mm_or_si128(Found, _mm_cmpeq_epi8(Bytes, Special));
    // The sign bit of each byte marks the bytes of multi-byte sequences.
    const unsigned Mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(Found, Bytes)));
    if (Mask != 0) return Next + __builtin_ctz(Mask);
  }
#endif
  while (Next < End && !SpecialBytes[static_cast<unsigned char>(*Next)]) ++Next;
  return Next;
}

}  // namespace

// Writes the break at *Next (a CR or an LF) and steps past it, a CR LF as one.
void TKTPageWriter::LineBreak(const char*& Next, const char* End) {
  const bool CR = *Next++ == '\r';
  if (!CR && FAfterCR) {
    FAfterCR = false;  // the LF of a CR LF split over two pieces: already written
    return;
  }
  FOut.append("\r\n");
  FAfterCR = false;
  if (CR) {
    if (Next == End)
      FAfterCR = true;
    else if (*Next == '\n')
      ++Next;
  }
}

void TKTPageWriter::AppendText(std::string_view Text) {
  const char* Next = Text.data();
  const char* const End = Next + Text.size();
  if (Next == End || *Next != '\n') FAfterCR = false;
  while (Next < End) {
    const auto Size = static_cast<std::size_t>(End - Next);
    const void* LF = std::memchr(Next, '\n', Size);
    const void* CR = std::memchr(Next, '\r', LF ? static_cast<const char*>(LF) - Next : Size);
    const char* Break = static_cast<const char*>(CR ? CR : LF ? LF : End);
    FOut.append(Next, Break);
    Next = Break;
    if (Break < End) LineBreak(Next, End);
  }
}

void TKTPageWriter::AppendEscaped(std::string_view Text) {
  const char* Next = Text.data();
  const char* const End = Next + Text.size();
  if (Next == End || *Next != '\n') FAfterCR = false;
  while (Next < End) {
    const char* Run = Next;
    Next = NextSpecial(Next, End);
    FOut.append(Run, Next);
    if (Next == End) break;
    std::string_view Entity;
    switch (*Next) {
      case '&':
        Entity = "&amp;";
        break;
      case '<':
        Entity = "&lt;";
        break;
      case '>':
        Entity = "&gt;";
        break;
      case '"':
        Entity = "&quot;";
        break;
      case '\'':
        Entity = "&#39;";
        break;
      case '\r':
      case '\n':
        LineBreak(Next, End);
        continue;
      default: {
        // Two-byte sequences (accented letters) are the common case.
        if (End - Next >= 2 && static_cast<unsigned char>(Next[0]) >= 0xC2 &&
            static_cast<unsigned char>(Next[0]) <= 0xDF &&
            (static_cast<unsigned char>(Next[1]) & 0xC0) == 0x80) {
          FOut.append(Next, 2);
          Next += 2;
          continue;
        }
        const int Length = Utf8SequenceLength(Text, static_cast<std::size_t>(Next - Text.data()));
        if (Length > 0) {
          FOut.append(Next, static_cast<std::size_t>(Length));
          Next += Length;
        } else {
          FOut.append(Utf8ReplacementCharacter);
          Next += -Length;
        }
        continue;
      }
    }
    FOut.append(Entity);
    ++Next;
  }
}

void TKTPageWriter::AppendNumber(std::int32_t Value) {
  char Buffer[16];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  FAfterCR = false;
  FOut.append(Buffer, Result.ptr);
}

void TKTPageWriter::Finish() {
  if (!FOut.empty() && !FOut.ends_with("\r\n")) FOut.append("\r\n");
}
