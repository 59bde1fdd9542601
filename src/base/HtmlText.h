// Stored text written into markup as text: the one escape of every page and of the report,
// so that the same stored text gives the same bytes wherever it is shown.
//   & < > " '              as &amp; &lt; &gt; &quot; &#39;
//   CR LF, a lone CR or LF  each as CR LF, the pages' one line break
//   NUL                     as U+FFFD: markup cannot hold it (a browser drops it from text and
//                           shows U+FFFD for it in an attribute)
//   ill-formed UTF-8        each longest ill-formed prefix as one U+FFFD, as browsers decode
//   every other byte        as it is
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

void AppendHtmlText(std::string& Out, std::string_view Text);
std::string HtmlEscape(std::string_view Text);

// Steps past the line break at *Next (a CR or an LF), a CR LF as one, and says whether it is
// to be written: not for the LF of a CR LF whose CR ended the previous piece (AfterCR), which
// is written already. AfterCR becomes whether this break is a CR that ends the piece.
bool StepLineBreak(const char*& Next, const char* End, bool& AfterCR);

// The escape of one text in steps, for a writer that gathers its output in a buffer of its
// own (the page writer). A CR that ended the previous piece and an LF that starts this one
// make one break (AfterCR, kept by the writer across pieces).
class THtmlTextEscape {
 public:
  // The most one call of Write puts past the limit it is given.
  static constexpr std::size_t StepRoom = 32;

  THtmlTextEscape(std::string_view Text, bool& AfterCR);
  bool Done() const { return FNext == FEnd; }
  // Escapes into Out until the text is done or Out passes Limit; returns the new end of the
  // output.
  char* Write(char* Out, const char* Limit);

 private:
  std::string_view FText;
  const char* FNext;
  const char* FEnd;
  bool& FAfterCR;
};
