// Stored texts written where a terminal shows them (`--search`, the release notes): a text
// imported from elsewhere must not drive the user's terminal (retitle it, clear it, move the
// cursor), so its control characters are shown, never sent.
//
// The one rule: C0 controls (U+0000 to U+001F) and DEL are written as "\x" and two lowercase
// hex digits ("\x1b"), C1 controls (U+0080 to U+009F) as "\u" and four ("\u009b"), and a byte
// that belongs to no UTF-8 character as "\x" and its two digits ("\xff"). Everything else,
// backslashes included, is written as it is, so ordinary text reads the same. Kept names the
// controls the output's format needs as they are (the tab inside a Markdown line).
#pragma once

#include <string>
#include <string_view>

// Appends Text to Out under that rule.
void AppendVisibleText(std::string& Out, std::string_view Text, std::string_view Kept = {});
// Text under that rule.
std::string VisibleText(std::string_view Text, std::string_view Kept = {});
