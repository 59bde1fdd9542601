/*
 * Writes text under the rule in VisibleText.h. ASCII bytes are checked one at a time against the
 * controls and Kept. Other bytes are decoded with GLib, and AppendHex writes each escape. A C1
 * character is escaped as a whole, while a byte that starts no valid character is escaped alone.
 */
#include "base/VisibleText.h"

#include <glib.h>

namespace {

void AppendHex(std::string& Out, const char* Prefix, unsigned Value, int Digits) {
  static const char Hex[] = "0123456789abcdef";
  Out += Prefix;
  // With Digits 2 and Value 0x1B, the shifts are 4 and then 0, which gives "1b".
  for (int Shift = (Digits - 1) * 4; Shift >= 0; Shift -= 4) Out += Hex[(Value >> Shift) & 0xF];
}

}  // namespace

void AppendVisibleText(std::string& Out, std::string_view Text, std::string_view Kept) {
  std::size_t At = 0;
  while (At < Text.size()) {
    const unsigned char Byte = static_cast<unsigned char>(Text[At]);
    if (Byte < 0x80) {
      if ((Byte < 0x20 || Byte == 0x7F) && Kept.find(Text[At]) == std::string_view::npos)
        AppendHex(Out, "\\x", Byte, 2);
      else
        Out += Text[At];
      ++At;
      continue;
    }
    const gunichar Char =
        g_utf8_get_char_validated(Text.data() + At, static_cast<gssize>(Text.size() - At));
    // -1 (invalid) and -2 (cut short) escape only this byte; the bytes after it are looked at
    // again on their own.
    if (Char == static_cast<gunichar>(-1) || Char == static_cast<gunichar>(-2)) {
      AppendHex(Out, "\\x", Byte, 2);
      ++At;
      continue;
    }
    const std::size_t Length = static_cast<std::size_t>(g_utf8_skip[Byte]);
    // A decoded non-ASCII character is at least U+0080, so this test picks out exactly the C1
    // range.
    if (Char <= 0x9F)
      AppendHex(Out, "\\u", Char, 4);
    else
      Out.append(Text.substr(At, Length));
    At += Length;
  }
}

std::string VisibleText(std::string_view Text, std::string_view Kept) {
  std::string Out;
  Out.reserve(Text.size());
  AppendVisibleText(Out, Text, Kept);
  return Out;
}
