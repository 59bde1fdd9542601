// The in-memory UTF-8 text stream into which the three repositories write one report.
#pragma once

#include <string>
#include <string_view>

class TKCReportStream {
 public:
  // Appends the text's UTF-8 bytes; no byte order mark is ever written.
  void WriteTextToStream(std::string_view Text) { FBytes.append(Text); }
  const std::string& Bytes() const { return FBytes; }

 private:
  std::string FBytes;
};
