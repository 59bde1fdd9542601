// Template text for the generated pages: reading, line-break normalisation and placeholder
// filling.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The file's text as UTF-8 with a leading byte-order mark dropped, ill-formed bytes as
// U+FFFD, and every line break CR LF (see NormalizeLineBreaks). Raises std::runtime_error
// when the file cannot be read.
std::string ReadTemplate(const std::string& Path);

// Every CR LF, lone CR and lone LF becomes CR LF, and non-empty text ends with CR LF.
std::string NormalizeLineBreaks(std::string_view Text);

class TKTPageWriter;

// A placeholder and its value: Value, or, for a long list that should not be built twice,
// what Write writes straight into the page (SizeHint bytes expected).
struct TKTPlaceholder {
  TKTPlaceholder(std::string_view AName, std::string AValue)
      : Name(AName), Value(std::move(AValue)) {}
  TKTPlaceholder(std::string_view AName, std::function<void(TKTPageWriter&)> AWrite,
                 std::size_t ASizeHint)
      : Name(AName), Write(std::move(AWrite)), SizeHint(ASizeHint) {}

  std::string_view Name;
  std::string Value;
  std::function<void(TKTPageWriter&)> Write;
  std::size_t SizeHint = 0;
};
using TKTPlaceholders = std::vector<TKTPlaceholder>;

// Each placeholder's first occurrence in Template, case-sensitive, replaced by its value;
// later occurrences stay. The values are never searched, so a value containing a
// placeholder's text stays as it is. The result's line breaks are normalised.
std::string FillTemplate(std::string_view Template, const TKTPlaceholders& Values);
