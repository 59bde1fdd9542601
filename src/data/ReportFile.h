// The file a report is written to. Its bytes go to a temporary file in the target's folder,
// which is renamed to the target only once complete; if that never happens, the temporary
// file is removed and the target name never appears.
#pragma once

#include <string>
#include <string_view>

class TKCReportFile {
 public:
  // Creates the temporary file; raises std::runtime_error naming the target on failure.
  explicit TKCReportFile(const std::string& FileName);
  ~TKCReportFile();
  TKCReportFile(const TKCReportFile&) = delete;
  TKCReportFile& operator=(const TKCReportFile&) = delete;

  // Writes all bytes, closes the file and renames it to the target; raises on failure.
  void Commit(std::string_view Bytes);

 private:
  [[noreturn]] void Fail(const char* What, int Error);

  std::string FFileName;
  std::string FTempName;
  int FHandle = -1;
};
