// The page writer gathers pieces in a small buffer of its own: long texts and many pieces
// must come out whole and in order wherever the buffer's edges fall.
#include <gtest/gtest.h>

#include <string>

#include "browser/PageWriter.h"

namespace {

// Every kind of byte the escaping treats apart: markup characters, a two- and a four-byte
// sequence, an ill-formed byte, each kind of line break, a tab; 52 bytes, so that copies of
// it fall across the buffer's edges at ever other places.
const std::string Piece = "a&b<c>\"d'e\xC3\xA9 \xF0\x9F\x98\x80\xFF\r\nf\rg\nh\t0123456789abcdef";
const std::string EscapedPiece =
    "a&amp;b&lt;c&gt;&quot;d&#39;e\xC3\xA9 \xF0\x9F\x98\x80\xEF\xBF\xBD\r\nf\r\ng\r\nh\t"
    "0123456789abcdef";

TEST(PageWriterTest, LongTextIsEscapedWhole) {
  std::string Short;
  TKTPageWriter(Short).AppendEscaped(Piece);
  ASSERT_EQ(Short, EscapedPiece);

  std::string Long, Want;
  for (int Copy = 0; Copy < 500; ++Copy) {
    Long += Piece;
    Want += EscapedPiece;
  }
  std::string Out = "before|";
  TKTPageWriter(Out).AppendEscaped(Long);
  EXPECT_EQ(Out, "before|" + Want);
}

TEST(PageWriterTest, ShortAndLongPiecesInTurnComeOutInOrder) {
  std::string Out, Want;
  {
    TKTPageWriter Writer(Out);
    for (int Step = 0; Step < 300; ++Step) {
      // From none to 1,500 bytes: some go through the buffer, some straight to the output.
      const std::string Markup(static_cast<std::size_t>(Step * 7 % 1500), 'm');
      Writer.append(Markup);
      Writer.AppendNumber(-Step);
      Writer.AppendEscaped(Piece);
      Writer.AppendText("x\ny");
      Want += Markup + std::to_string(-Step) + EscapedPiece + "x\r\ny";
    }
  }
  EXPECT_EQ(Out, Want);

  // Finish hands everything over while the writer is still there.
  std::string Finished;
  TKTPageWriter Writer(Finished);
  Writer.append(std::string(3000, 'm'));
  Writer.AppendText("a\r");
  Writer.AppendText("\nb");
  Writer.Finish();
  EXPECT_EQ(Finished, std::string(3000, 'm') + "a\r\nb\r\n");
}

}  // namespace
