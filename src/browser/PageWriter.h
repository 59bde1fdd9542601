// Writes a page into one output buffer: markup as it is, text with its line breaks made
// CR LF, stored text escaped for markup, numbers in decimal. The generated pages are large
// (an item page of 10,000 entries is about 13 MB) and made of many short pieces, so the
// pieces are gathered in a small buffer of the writer's own and reach the output a few
// kilobytes at a time; nothing is copied on the way otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class TKTPageWriter {
 public:
  // Out holds what was written once the writer has gone or Finish has run.
  explicit TKTPageWriter(std::string& Out);
  ~TKTPageWriter();
  TKTPageWriter(const TKTPageWriter&) = delete;
  TKTPageWriter& operator=(const TKTPageWriter&) = delete;

  // Markup that holds no CR or LF, as it is. Spelled as std::string's append so that an
  // entry reads the same whichever it is written into.
  void append(std::string_view Markup) {
    FAfterCR = false;
    Copy(Markup);
  }
  // Every CR LF, lone CR and lone LF as CR LF; a CR that ends one piece and an LF that starts
  // the next make one break.
  void AppendText(std::string_view Text);
  // Stored text written into markup as text, as AppendHtmlText (base/HtmlText.h) writes it.
  void AppendEscaped(std::string_view Text);
  void AppendNumber(std::int32_t Value);
  // Hands what was gathered to the output; text that does not end with a line break gets
  // one.
  void Finish();

 private:
  static constexpr std::size_t BufferSize = 2048;

  // Room for Size more bytes in the buffer (at most BufferSize).
  void Reserve(std::size_t Size) {
    if (static_cast<std::size_t>(FEnd - FPut) < Size) Flush();
  }
  void Copy(std::string_view Bytes) {
    if (Bytes.size() <= static_cast<std::size_t>(FEnd - FPut)) {
      std::memcpy(FPut, Bytes.data(), Bytes.size());
      FPut += Bytes.size();
    } else {
      CopyLong(Bytes);
    }
  }
  void CopyLong(std::string_view Bytes);
  void Flush();
  // Hands the buffer to the output, which always has room for it: nothing can fail here.
  void Drain() noexcept;

  std::string& FOut;
  bool FAfterCR = false;
  char FBuffer[BufferSize];
  char* FPut = FBuffer;
  char* const FEnd = FBuffer + BufferSize;
};
