// The UTF-8 text stream into which the three repositories write one report. Without a file
// it keeps every byte in memory; with one, it passes its bytes on to the file in large
// pieces, so a long report never sits in memory whole.
#pragma once

#include <string>
#include <string_view>

#include "base/ReplaceFile.h"

class TKCReportStream {
 public:
  TKCReportStream() = default;
  explicit TKCReportStream(TKCReplaceFile& File) : FFile(&File) { FBytes.reserve(PieceSize); }

  // Appends the text's UTF-8 bytes; no byte order mark is ever written.
  void WriteTextToStream(std::string_view Text) {
    FBytes.append(Text);
    Written();
  }
  // The writers append to this buffer directly, then call Written.
  std::string& Buffer() { return FBytes; }
  void Written() {
    if (FFile != nullptr && FBytes.size() >= PieceSize) Flush();
  }
  // Passes what is buffered on to the file.
  void Flush() {
    if (FFile == nullptr) return;
    FFile->Write(FBytes);
    FBytes.clear();
  }
  // What has not been passed on: the whole report when there is no file.
  const std::string& Bytes() const { return FBytes; }

 private:
  static constexpr std::size_t PieceSize = 1 << 20;
  TKCReplaceFile* FFile = nullptr;
  std::string FBytes;
};
