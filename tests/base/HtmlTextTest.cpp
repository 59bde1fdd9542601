// Stored text as markup: the bytes every page and the report write for it.
#include <gtest/gtest.h>

#include <string>

#include "base/HtmlText.h"

namespace {

TEST(HtmlTextTest, EveryKindOfByteIsWrittenOneWay) {
  const std::string FFFD = "\xEF\xBF\xBD";
  const struct {
    std::string Stored;
    std::string Markup;
  } Cases[] = {
      {"", ""},
      {"plain \xC3\x9C \xE2\x82\xAC \xF0\x9F\x98\x80",
       "plain \xC3\x9C \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"<a href=\"x\">Tom's & Jerry</a>",
       "&lt;a href=&quot;x&quot;&gt;Tom&#39;s &amp; Jerry&lt;/a&gt;"},
      // Every line break is CR LF, a CR LF is one break, and two breaks stay two.
      {"a\nb", "a\r\nb"},
      {"a\r\nb", "a\r\nb"},
      {"a\rb", "a\r\nb"},
      {"a\n\rb", "a\r\n\r\nb"},
      {"\r", "\r\n"},
      {"a\r\n\r\n", "a\r\n\r\n"},
      // NUL cannot be in markup.
      {std::string("a\0b", 3), "a" + FFFD + "b"},
      // The longest ill-formed prefix is one U+FFFD, whether cut short by the end or by
      // another character; a byte that can start nothing is one of its own.
      {"cut \xE2\x82", "cut " + FFFD},
      {"cut \xF0\x9F\x98", "cut " + FFFD},
      {"cut \xE2\x82 x", "cut " + FFFD + " x"},
      {"\xE2\x82<", FFFD + "&lt;"},
      {"lone \x80\x80", "lone " + FFFD + FFFD},
      {"bad \xFF, overlong \xC0\xAF, surrogate \xED\xA0\x80",
       "bad " + FFFD + ", overlong " + FFFD + FFFD + ", surrogate " + FFFD + FFFD + FFFD},
      // Other control characters are kept.
      {"tab\there\x01\x7F", "tab\there\x01\x7F"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(HtmlEscape(Case.Stored), Case.Markup) << Case.Stored;
    // Long runs, as the 16-byte scan reads them, write the same.
    const std::string Run = "0123456789abcdef0123";
    EXPECT_EQ(HtmlEscape(Run + Case.Stored + Run), Run + Case.Markup + Run) << Case.Stored;
  }
}

}  // namespace
