/*
 * Folds text for search with GLib. ASCII is lowercased directly, and other characters are fully
 * decomposed with their marks dropped. Invalid UTF-8 reads as one byte that is no character.
 * ReadNonAscii serves the inline word splitter for non-ASCII bytes, and FoldSearchText folds a
 * whole string while keeping its separators.
 */
#include "data/search/SearchText.h"

#include <glib.h>

namespace {

void AppendUtf8(std::string& Out, gunichar Char) {
  char Buffer[6];
  Out.append(Buffer, static_cast<std::size_t>(g_unichar_to_utf8(Char, Buffer)));
}

// Compatibility decomposition drops accents and splits ligatures; marks are left out.
void AppendFolded(std::string& Out, gunichar Char) {
  // ASCII needs no decomposition, only lower case.
  if (Char < 0x80) {
    Out.push_back(static_cast<char>(g_ascii_tolower(static_cast<char>(Char))));
    return;
  }
  gunichar Parts[G_UNICHAR_MAX_DECOMPOSITION_LENGTH];
  // TRUE asks for compatibility decomposition. For example, "ﬁ" becomes "f" and "i", and "Ü"
  // becomes "U" plus a combining mark, which is dropped to give "u".
  const gsize Count = g_unichar_fully_decompose(Char, TRUE, Parts, G_N_ELEMENTS(Parts));
  for (gsize Index = 0; Index < Count; ++Index) {
    if (!g_unichar_ismark(Parts[Index])) AppendUtf8(Out, g_unichar_tolower(Parts[Index]));
  }
}

bool IsWordChar(gunichar Char) {
  if (Char < 0x80) return g_ascii_isalnum(static_cast<char>(Char));
  // Marks count as word characters, so a combining accent keeps its word whole; AppendFolded then
  // leaves it out.
  return g_unichar_isalnum(Char) || g_unichar_ismark(Char);
}

// The character at Text[Position] and its length in bytes; an invalid byte gives length 1
// and no character.
gunichar NextChar(std::string_view Text, std::size_t Position, std::size_t& Length) {
  const unsigned char First = static_cast<unsigned char>(Text[Position]);
  if (First < 0x80) {
    Length = 1;
    return First;
  }
  const gunichar Char = g_utf8_get_char_validated(Text.data() + Position,
                                                  static_cast<gssize>(Text.size() - Position));
  // GLib returns -1 for an invalid sequence and -2 for one cut short at the end. Both step over a
  // single byte, so the next byte is tried afresh.
  if (Char == static_cast<gunichar>(-1) || Char == static_cast<gunichar>(-2)) {
    Length = 1;
    return static_cast<gunichar>(-1);
  }
  // The lead byte's entry in g_utf8_skip gives the length of the validated sequence.
  Length = static_cast<std::size_t>(g_utf8_skip[First]);
  return Char;
}

}  // namespace

namespace SearchTextDetail {

std::size_t ReadNonAscii(std::string_view Text, std::size_t Position, std::string& Folded,
                         bool& Letter) {
  std::size_t Length = 1;
  const gunichar Char = NextChar(Text, Position, Length);
  // An invalid byte is no letter, so it ends any word in progress.
  Letter = Char != static_cast<gunichar>(-1) && IsWordChar(Char);
  Folded.clear();
  if (Letter) AppendFolded(Folded, Char);
  return Length;
}

}  // namespace SearchTextDetail

std::vector<TKTSearchWord> SearchWords(std::string_view Text) {
  std::vector<TKTSearchWord> Words;
  ForEachSearchWord(Text, [&Words](std::string_view Folded, std::size_t Begin, std::size_t End) {
    Words.push_back(TKTSearchWord{std::string(Folded), Begin, End});
  });
  return Words;
}

std::string FoldSearchText(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  std::size_t Position = 0;
  while (Position < Text.size()) {
    std::size_t Length = 1;
    const gunichar Char = NextChar(Text, Position, Length);
    // Unlike the word splitter, every valid character is kept, and invalid bytes are dropped
    // without a trace.
    if (Char != static_cast<gunichar>(-1)) AppendFolded(Out, Char);
    Position += Length;
  }
  return Out;
}
