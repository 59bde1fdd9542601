// UTF-8 as browsers read it: the pages, the report and the dialogs share these.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// U+FFFD REPLACEMENT CHARACTER in UTF-8.
inline constexpr std::string_view Utf8ReplacementCharacter = "\xEF\xBF\xBD";

// The bytes read as UTF-8: every ill-formed sequence becomes one U+FFFD (the longest
// ill-formed prefix counts as one, as browsers decode).
std::string Utf8Sanitize(std::string_view Bytes);

// The length of the well-formed UTF-8 sequence that starts at Bytes[Pos], or the length of
// its ill-formed prefix (which becomes one U+FFFD) as a negative number.
int Utf8SequenceLength(std::string_view Bytes, std::size_t Pos);

// Whether Text shows as nothing: empty, or only white space and control characters. Such a
// name or description is refused, in the dialogs and on the pages alike.
bool IsBlank(std::string_view Text);
