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

// The entity of each markup character, by byte; Size 0 for every other byte below 0x80. Eight
// bytes each, so that any of them is copied with one move.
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
  return Table;
}();

// Copies the plain bytes at Next to Put, at most 16, up to the first special byte (or a
// control character). Stored
// texts are mostly runs of plain ASCII, so they are scanned and copied 16 bytes at a time
// where the processor allows; Put must have room for 16.
void CopyPlain(const char*& Next, const char* End, char*& Put) {
#ifdef __SSE2__
  if (End - Next >= 16) {
    const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Next));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Put), Bytes);
    // & and ' differ in the lowest bit, < and > in the second; a signed comparison below CR
    // finds CR, LF and every byte of a multi-byte sequence, and also the other control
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

template <std::size_t Size>
void Put(char*& Out, const char (&Text)[Size]) {
  std::memcpy(Out, Text, Size - 1);
  Out += Size - 1;
}

}  // namespace

TKTPageWriter::TKTPageWriter(std::string& Out) : FOut(Out) {
  // The output has room for the whole buffer whenever the buffer holds anything.
  FOut.reserve(FOut.size() + BufferSize);
}

TKTPageWriter::~TKTPageWriter() {
  Drain();
}

void TKTPageWriter::Drain() noexcept {
  FOut.append(FBuffer, FPut);
  FPut = FBuffer;
}

void TKTPageWriter::Flush() {
  Drain();
  FOut.reserve(FOut.size() + BufferSize);
}

// A piece longer than the room left: long ones go to the output as they are.
void TKTPageWriter::CopyLong(std::string_view Bytes) {
  Flush();
  if (Bytes.size() > BufferSize / 2) {
    FOut.append(Bytes);
    FOut.reserve(FOut.size() + BufferSize);
    return;
  }
  std::memcpy(FPut, Bytes.data(), Bytes.size());
  FPut += Bytes.size();
}

// Steps past the break at *Next (a CR or an LF), a CR LF as one; false for the LF of a CR LF
// whose CR ended the previous piece, which is already written.
bool TKTPageWriter::LineBreak(const char*& Next, const char* End) {
  const bool CR = *Next++ == '\r';
  const bool Written = CR || !FAfterCR;
  FAfterCR = CR && Next == End;
  if (CR && Next != End && *Next == '\n') ++Next;
  return Written;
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
    Copy(std::string_view(Next, static_cast<std::size_t>(Break - Next)));
    Next = Break;
    if (Break < End && LineBreak(Next, End)) {
      Reserve(2);
      *FPut++ = '\r';
      *FPut++ = '\n';
    }
  }
}

void TKTPageWriter::AppendEscaped(std::string_view Text) {
  const char* Next = Text.data();
  const char* const End = Next + Text.size();
  if (Next == End || *Next != '\n') FAfterCR = false;
  // The write position is kept here, not in the member: every byte stored through a char
  // pointer would make the compiler read the member again.
  char* Out = FPut;
  // One step writes at most 16 plain bytes and 6 for the special byte after them.
  char* const Last = FEnd - 32;
  while (Next < End) {
    if (Out > Last) {
      FPut = Out;
      Flush();
      Out = FPut;
    }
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
      if (LineBreak(Next, End)) Put(Out, "\r\n");
      continue;
    }
    const int Length = Utf8SequenceLength(Text, static_cast<std::size_t>(Next - Text.data()));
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
  FPut = Out;
}

void TKTPageWriter::AppendNumber(std::int32_t Value) {
  Reserve(16);
  FAfterCR = false;
  FPut = std::to_chars(FPut, FEnd, Value).ptr;
}

void TKTPageWriter::Finish() {
  Drain();
  if (!FOut.empty() && !FOut.ends_with("\r\n")) FOut.append("\r\n");
  FOut.reserve(FOut.size() + BufferSize);
}
