// Text helpers shared by the command handler and the page builders.
#pragma once

#include <string>
#include <string_view>

// The bytes read as UTF-8: every ill-formed sequence becomes one U+FFFD (the longest
// ill-formed prefix counts as one, as browsers decode).
std::string Utf8Sanitize(std::string_view Bytes);

// Appends Text written into markup as text: & < > " ' escaped (as HtmlEscape of
// data/ReportHtml.h, without a temporary string).
void AppendHtmlEscaped(std::string& Out, std::string_view Text);
