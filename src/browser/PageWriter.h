// Writes a page straight into one output buffer: markup as it is, text with its line breaks
// made CR LF, stored text escaped for markup, numbers in decimal. The generated pages are
// large (an item page of 10,000 entries is about 13 MB), so nothing is copied on the way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TKTPageWriter {
 public:
  explicit TKTPageWriter(std::string& Out) : FOut(Out) {}
  TKTPageWriter(const TKTPageWriter&) = delete;
  TKTPageWriter& operator=(const TKTPageWriter&) = delete;

  // Markup that holds no CR or LF, as it is. Spelled as std::string's append so that an
  // entry reads the same whichever it is written into.
  void append(std::string_view Markup) {
    FAfterCR = false;
    FOut.append(Markup);
  }
  // Every CR LF, lone CR and lone LF as CR LF; a CR that ends one piece and an LF that starts
  // the next make one break.
  void AppendText(std::string_view Text);
  // Stored text written into markup as text, in one pass: & < > " ' escaped, each ill-formed
  // UTF-8 sequence as one U+FFFD (as Utf8Sanitize), line breaks as AppendText writes them.
  void AppendEscaped(std::string_view Text);
  void AppendNumber(std::int32_t Value);
  // Text that does not end with a line break gets one.
  void Finish();

 private:
  void LineBreak(const char*& Next, const char* End);

  std::string& FOut;
  bool FAfterCR = false;
};

// Stored text escaped onto the end of Out, as TKTPageWriter::AppendEscaped writes it: for the
// short pieces of markup built apart from a page.
inline void AppendHtmlEscaped(std::string& Out, std::string_view Text) {
  TKTPageWriter(Out).AppendEscaped(Text);
}
