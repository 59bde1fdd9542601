// The visible form of control characters, byte by byte: what a terminal would obey is shown,
// every other character stays as it is.
#include <gtest/gtest.h>

#include <string>

#include "base/VisibleText.h"

namespace {

TEST(VisibleTextTest, ControlsAndStrayBytesAreShownAndOtherTextStays) {
  struct TCase {
    std::string Text, Kept, Shown;
  };
  const TCase Cases[] = {
      {"Plain text, \\ and \"quotes\" ~", "", "Plain text, \\ and \"quotes\" ~"},
      {"Na\xc3\xafve \xe2\x82\xac \xf0\x9f\x93\x8c \xc2\xa0", "",
       "Na\xc3\xafve \xe2\x82\xac \xf0\x9f\x93\x8c \xc2\xa0"},  // U+00A0 is no control
      {std::string("\x1b]0;title\x07|\x7f|") + '\0' + "|\x1f", "",
       "\\x1b]0;title\\x07|\\x7f|\\x00|\\x1f"},
      {"\xc2\x80|\xc2\x9b"
       "2J|\xc2\x9f",
       "", "\\u0080|\\u009b2J|\\u009f"},
      {"a\tb\nc\rd", "", "a\\x09b\\x0ac\\x0dd"},
      {"a\tb\nc\rd", "\t", "a\tb\\x0ac\\x0dd"},
      // Bytes of no UTF-8 character: a lone C1 byte, a cut sequence, an overlong form.
      {"\x9b"
       "2J|\xff|\xe2\x82|\xc0\xaf",
       "", "\\x9b2J|\\xff|\\xe2\\x82|\\xc0\\xaf"},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(Case.Shown, VisibleText(Case.Text, Case.Kept));
}

}  // namespace
