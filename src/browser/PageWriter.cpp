/*
 * Gathers small writes in the fixed FBuffer and moves them to FOut in chunks. Every path that
 * empties the buffer reserves another BufferSize bytes in FOut, which is what lets Drain append
 * without reallocating and so stay noexcept.
 */
#include "browser/PageWriter.h"

#include <charconv>
#include <cstring>

#include "base/HtmlText.h"

TKTPageWriter::TKTPageWriter(std::string& Out) : FOut(Out) {
  // The output has room for the whole buffer whenever the buffer holds anything.
  FOut.reserve(FOut.size() + BufferSize);
}

TKTPageWriter::~TKTPageWriter() {
  Drain();
}

void TKTPageWriter::Drain() noexcept {
  FOut.append(FBuffer, FPut);
  FPut = FBuffer;
}

void TKTPageWriter::Flush() {
  Drain();
  FOut.reserve(FOut.size() + BufferSize);
}

// A piece longer than the room left: long ones go to the output as they are.
void TKTPageWriter::CopyLong(std::string_view Bytes) {
  Flush();
  // Pieces longer than half the buffer (over 1024 bytes) bypass it. A shorter piece always fits
  // after the Flush, which left all 2048 bytes free.
  if (Bytes.size() > BufferSize / 2) {
    FOut.append(Bytes);
    FOut.reserve(FOut.size() + BufferSize);
    return;
  }
  std::memcpy(FPut, Bytes.data(), Bytes.size());
  FPut += Bytes.size();
}

void TKTPageWriter::AppendText(std::string_view Text) {
  const char* Next = Text.data();
  const char* const End = Next + Text.size();
  // An LF that opens this piece may close a CR that ended the last one, so FAfterCR is kept only
  // in that case.
  if (Next == End || *Next != '\n') FAfterCR = false;
  while (Next < End) {
    const auto Size = static_cast<std::size_t>(End - Next);
    const void* LF = std::memchr(Next, '\n', Size);
    // A CR is sought only before the first LF, so whichever break comes first is taken.
    const void* CR = std::memchr(Next, '\r', LF ? static_cast<const char*>(LF) - Next : Size);
    const char* Break = static_cast<const char*>(CR ? CR : LF ? LF : End);
    Copy(std::string_view(Next, static_cast<std::size_t>(Break - Next)));
    Next = Break;
    if (Break < End && StepLineBreak(Next, End, FAfterCR)) {
      Reserve(2);
      *FPut++ = '\r';
      *FPut++ = '\n';
    }
  }
}

void TKTPageWriter::AppendEscaped(std::string_view Text) {
  THtmlTextEscape Escape(Text, FAfterCR);
  for (;;) {
    // StepRoom bytes stay free at the end, so one escaping step cannot overrun the buffer; when
    // the buffer fills, Flush empties it and escaping resumes.
    FPut = Escape.Write(FPut, FEnd - THtmlTextEscape::StepRoom);
    if (Escape.Done()) break;
    Flush();
  }
}

void TKTPageWriter::AppendNumber(std::int32_t Value) {
  // 16 bytes hold any int32 in decimal, which needs at most 11 characters including the sign.
  Reserve(16);
  FAfterCR = false;
  FPut = std::to_chars(FPut, FEnd, Value).ptr;
}

void TKTPageWriter::Finish() {
  Drain();
  if (!FOut.empty() && !FOut.ends_with("\r\n")) FOut.append("\r\n");
  FOut.reserve(FOut.size() + BufferSize);
}
