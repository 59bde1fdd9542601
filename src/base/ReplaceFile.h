// Writing a file so that, even across a crash, it holds either its old content or the
// complete new one. The bytes go to a temporary file beside the target, under a short name
// so that any name the folder accepts for the target also works; the temporary file is
// flushed to disk and renamed over the target, and the folder is flushed so that the
// rename lasts too. Backups and reports are both written this way.
#pragma once

#include <string>
#include <string_view>

class TKCReplaceFile {
 public:
  // Creates the temporary file; What names the file in messages ("The report file").
  // Raises std::runtime_error naming the target on failure.
  TKCReplaceFile(const std::string& Target, std::string What);
  // Removes the temporary file unless Commit succeeded.
  ~TKCReplaceFile();
  TKCReplaceFile(const TKCReplaceFile&) = delete;
  TKCReplaceFile& operator=(const TKCReplaceFile&) = delete;

  void Write(std::string_view Bytes);
  // Flushes and closes the temporary file and renames it over the target.
  void Commit();
  [[noreturn]] void Fail(const char* Happened, int Error) const;
  // The temporary file, for a writer that opens it by name (SQLite); Commit still flushes it.
  const std::string& TempName() const { return FTempName; }

 private:
  std::string FTarget;
  std::string FWhat;
  std::string FTempName;
  int FHandle = -1;
};

// Renames From over To (both in existing folders) and flushes To's folder; raises
// std::runtime_error with the system's reason on failure.
void MoveFileOver(const std::string& From, const std::string& To);
