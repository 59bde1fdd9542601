// strftime patterns taken apart: what the report's long date and the pages' dates are read
// from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/StrftimePattern.h"

namespace {

// The pieces written back as "[text]" for literal text and "<c:text>" for a conversion.
std::string Shown(const std::vector<TStrftimePiece>& Pieces) {
  std::string Out;
  for (const TStrftimePiece& Piece : Pieces) {
    Out += Piece.Conversion == 0 ? "[" + Piece.Text + "]"
                                 : std::string("<") + Piece.Conversion + ":" + Piece.Text + ">";
  }
  return Out;
}

TEST(StrftimePatternTest, LiteralTextAndConversions) {
  const struct {
    const char* Pattern;
    const char* Pieces;
  } Cases[] = {
      {"", ""},
      {"plain", "[plain]"},
      {"%a %b %e %H:%M:%S %Y", "<a:%a>[ ]<b:%b>[ ]<e:%e>[ ]<H:%H>[:]<M:%M>[:]<S:%S>[ ]<Y:%Y>"},
      // Flags, width and the E or O modifier stay with their conversion.
      {"%A, %-d. %B %_3Y %Ey %Od %#^10Z",
       "<A:%A>[, ]<d:%-d>[. ]<B:%B>[ ]<Y:%_3Y>[ ]<y:%Ey>[ ]"
       "<d:%Od>[ ]<Z:%#^10Z>"},
      // %%, %n and %t are text, joined with the text around them.
      {"100%% %n%tx", "[100% \n\tx]"},
      {"%d%%%m", "<d:%d>[%]<m:%m>"},
      // Conversions that stand for whole patterns, and ones strftime alone knows, are
      // conversions like the rest.
      {"%r%T%D%R%Q", "<r:%r><T:%T><D:%D><R:%R><Q:%Q>"},
      // A % that ends the pattern is text, whatever came after it.
      {"%", "[%]"},
      {"at %", "[at %]"},
      {"%Y %-", "<Y:%Y>[ %-]"},
      {"%_5E", "[%_5E]"},
      {"年%m月%d日", "[年]<m:%m>[月]<d:%d>[日]"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(Shown(SplitStrftimePattern(Case.Pattern)), Case.Pieces) << Case.Pattern;
  }
  EXPECT_TRUE(SplitStrftimePattern("%d").front().Plain());
  EXPECT_FALSE(SplitStrftimePattern("%-d").front().Plain());
  EXPECT_FALSE(SplitStrftimePattern("x").front().Plain());
  EXPECT_EQ(StrftimeLiteral("100% of %d"), "100%% of %%d");
}

}  // namespace
