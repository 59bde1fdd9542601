// Writing a file so that, even across a crash, it holds either its old content or the
// complete new one. The bytes go to a temporary file beside the target, under a short name
// so that any name the folder accepts for the target also works; the temporary file is
// flushed to disk and renamed over the target, and the folder is flushed so that the
// rename lasts too. Backups and reports are both written this way.
//
// A replaced file keeps its mode and, where the process may, its owner; only a regular file
// with no other hard link is replaced (a rename would leave the other names with the old
// content). The temporary file is private (0600) until Commit gives it its final mode, and
// its name, ".ordwell-tmp-<pid>-XXXXXX", tells which process made it, so that the temporary
// files of a process that was killed can be found and removed (RemoveStaleTemporaries).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

class TKCReplaceFile {
 public:
  // Creates the temporary file; What names the file in messages ("The report file").
  // Raises std::runtime_error naming the target on failure, also when the target exists
  // and may not be replaced.
  TKCReplaceFile(const std::string& Target, std::string What);
  // Removes the temporary file unless Commit succeeded.
  ~TKCReplaceFile();
  TKCReplaceFile(const TKCReplaceFile&) = delete;
  TKCReplaceFile& operator=(const TKCReplaceFile&) = delete;

  // For a copy of Source (the database): the new file gets no permission Source lacks. A
  // new target gets Source's mode; a replaced one keeps its own, less what Source lacks.
  // Raises std::runtime_error when Source cannot be examined.
  void SetModeFrom(const std::string& Source);
  // For a file of the user alone (a cache of the database's texts): a new target gets 0600, a
  // replaced one keeps its own mode less any permission for others.
  void SetPrivate() { FSourceMode = 0600; }

  void Write(std::string_view Bytes);
  // Flushes and closes the temporary file, gives it its final mode and renames it over the
  // target.
  void Commit();
  [[noreturn]] void Fail(const char* Happened, int Error) const;
  // The temporary file, for a writer that opens it by name (SQLite); Commit still flushes it,
  // and it is removed unless committed.
  const std::string& TempName() const { return FTempName; }

 private:
  [[noreturn]] void Refuse(const std::string& Reason) const;
  // Raises when the target exists and is not a regular file with one name; its mode and
  // owner otherwise.
  std::optional<struct stat> ExistingTarget() const;

  std::string FTarget;
  std::string FWhat;
  std::string FTempName;
  int FHandle = -1;
  // The mode a plain new file gets (0666 less the umask).
  mode_t FNewMode = 0644;
  std::optional<mode_t> FSourceMode;
};

// Why the existing Target may not be replaced (not a regular file, a symbolic link to a
// missing file, other hard links); "" when it may, or when there is none.
std::string WhyNotReplaceable(const std::string& Target);

// Renames From over To (both in existing folders) and flushes To's folder; an existing To
// keeps its mode and owner and is refused as TKCReplaceFile refuses it. Raises
// std::runtime_error with the system's reason on failure.
void MoveFileOver(const std::string& From, const std::string& To);

// A name for a temporary file of this process in Folder that RemoveStaleTemporaries knows:
// Tag is six ASCII letters or digits, one per kind of file ("restor").
std::string TemporaryFileName(const std::string& Folder, std::string_view Tag);

// Removes from Folder the temporary files that TKCReplaceFile (or SQLite, beside such a
// file: "-journal", "-wal", "-shm") left when their process was killed: regular files of
// this user whose name carries the ID of a process that no longer runs. Nothing else is
// touched; failures are ignored (the next sweep tries again).
void RemoveStaleTemporaries(const std::string& Folder);
