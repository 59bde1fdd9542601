// Template text for the generated pages: reading, line-break normalisation and placeholder
// filling.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The file's text as UTF-8 with a leading byte-order mark dropped, ill-formed bytes as
// U+FFFD, and every line break CR LF (see NormalizeLineBreaks). Raises std::runtime_error
// when the file cannot be read.
std::string ReadTemplate(const std::string& Path);

// Every CR LF, lone CR and lone LF becomes CR LF, and non-empty text ends with CR LF.
std::string NormalizeLineBreaks(std::string_view Text);

// Each placeholder's first occurrence in Template, case-sensitive, replaced by its value;
// later occurrences stay. The values are never searched, so a value containing a
// placeholder's text stays as it is. The result's line breaks are normalised.
using TKTPlaceholders = std::vector<std::pair<std::string_view, std::string>>;
std::string FillTemplate(std::string_view Template, const TKTPlaceholders& Values);
