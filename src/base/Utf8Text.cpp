/*
 * Reads bytes as UTF-8 the way browsers do. Utf8SequenceLength checks one sequence against the
 * well-formed byte ranges. Utf8Sanitize copies good sequences and puts one U+FFFD for each
 * ill-formed prefix. IsBlank then walks the sanitized text with GLib.
 */
#include "base/Utf8Text.h"

#include <glib.h>

#include <cstdint>

int Utf8SequenceLength(std::string_view Bytes, std::size_t Pos) {
  const auto Lead = static_cast<std::uint8_t>(Bytes[Pos]);
  if (Lead < 0x80) return 1;
  int Need;
  std::uint8_t Low = 0x80, High = 0xBF;
  // C0, C1, F5 to FF and a stray continuation byte are never valid leads, so each gives -1.
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Need = 1;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Need = 2;
    // Only the second byte gets a narrower range, because Low and High are reset after it.
    if (Lead == 0xE0) Low = 0xA0;
    if (Lead == 0xED) High = 0x9F;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Need = 3;
    if (Lead == 0xF0) Low = 0x90;
    if (Lead == 0xF4) High = 0x8F;
  } else {
    return -1;
  }
  for (int I = 1; I <= Need; ++I) {
    // E2 41 gives -1, so E2 alone becomes U+FFFD and the A stays; E2 82 at the end gives -2, one
    // U+FFFD for both bytes.
    if (Pos + I >= Bytes.size()) return -I;
    const auto Next = static_cast<std::uint8_t>(Bytes[Pos + I]);
    if (Next < Low || Next > High) return -I;
    Low = 0x80;
    High = 0xBF;
  }
  return Need + 1;
}

std::string Utf8Sanitize(std::string_view Bytes) {
  std::string Out;
  Out.reserve(Bytes.size());
  std::size_t Pos = 0;
  while (Pos < Bytes.size()) {
    // Runs of ASCII are by far the common case.
    std::size_t End = Pos;
    while (End < Bytes.size() && static_cast<std::uint8_t>(Bytes[End]) < 0x80) ++End;
    Out.append(Bytes.substr(Pos, End - Pos));
    Pos = End;
    if (Pos >= Bytes.size()) break;
    const int Length = Utf8SequenceLength(Bytes, Pos);
    if (Length > 0) {
      Out.append(Bytes.substr(Pos, Length));
      Pos += Length;
    } else {
      Out.append(Utf8ReplacementCharacter);
      // The length is at least 1, so the loop always moves on.
      Pos += -Length;
    }
  }
  return Out;
}

bool IsBlank(std::string_view Text) {
  // It is sanitized first so that g_utf8_next_char steps only through valid UTF-8; a replaced byte
  // shows, so the text is not blank.
  const std::string Valid = Utf8Sanitize(Text);
  const char* const End = Valid.data() + Valid.size();
  for (const char* At = Valid.data(); At < End; At = g_utf8_next_char(At)) {
    const gunichar C = g_utf8_get_char(At);
    if (C > 0x20 && !g_unichar_isspace(C)) return false;
  }
  return true;
}
