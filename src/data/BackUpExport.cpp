/*
 * Checks the targets of file transfers, then writes the database copy and a software report to
 * them. Both entry points call CheckTransferTarget first. BackUpDataBase then streams the database
 * file's bytes into a TKCReplaceFile that is committed only after the last chunk.
 * ExportSoftwareReport has the repository write into a private folder beside the target, and
 * MoveFileOver then puts the report in place. Lower-level runtime errors are rethrown as
 * EKFileTransfer with the same message.
 */
#include "data/BackUpExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "base/FileHandle.h"
#include "base/ReplaceFile.h"
#include "data/DataBase.h"
#include "data/IDataAccess.h"

namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& Path) {
  return "\"" + Path.string() + "\"";
}

std::string SystemReason(int Error) {
  return std::strerror(Error);
}

}  // namespace

bool IsDataBaseFile(const std::string& Path) {
  struct stat TargetInfo {};
  struct stat DataBaseInfo {};
  // stat follows symbolic links, so both paths resolve to the file itself. Any stat failure, such
  // as a target not yet created, means this is not the database file.
  if (::stat(Path.c_str(), &TargetInfo) != 0) return false;
  if (::stat(GetDataBaseFileName().c_str(), &DataBaseInfo) != 0) return false;
  return TargetInfo.st_dev == DataBaseInfo.st_dev && TargetInfo.st_ino == DataBaseInfo.st_ino;
}

void CheckTransferTarget(const std::string& TargetName, bool AllowReplace,
                         const std::string& What) {
  const fs::path Target(TargetName);
  if (Target.empty()) throw EKFileTransfer("No file name given for the " + What);
  // Checked before the existence test, so even AllowReplace never lets the database file through.
  if (IsDataBaseFile(TargetName))
    throw EKFileTransfer(Quoted(Target) + " is the database file: the " + What +
                         " cannot be written over it");
  std::error_code Ec;
  fs::file_status Status = fs::status(Target, Ec);
  if (fs::is_directory(Status)) throw EKFileTransfer(Quoted(Target) + " is a folder, not a file");
  // symlink_status makes a dangling symbolic link count as an existing file too.
  if (fs::exists(fs::symlink_status(Target, Ec)) && !AllowReplace)
    throw EKTargetExists("The file " + Quoted(Target) + " already exists");
  fs::path Folder = Target.parent_path();
  // A bare file name lives in the current folder, so that folder is the one checked.
  if (Folder.empty()) Folder = ".";
  if (!fs::is_directory(Folder, Ec))
    throw EKFileTransfer("The folder " + Quoted(Folder) + " does not exist");
}

namespace {

// Removes the temporary folder of an export.
struct TKTTempFolder {
  fs::path Path;
  ~TKTTempFolder() {
    std::error_code Ec;
    // Runs on every way out of ExportSoftwareReport, exceptions included. A report that was never
    // moved is removed along with the folder.
    fs::remove_all(Path, Ec);
  }
};

void CopyBytes(const fs::path& Source, TKCReplaceFile& Target) {
  TKTFd In(::open(Source.c_str(), O_RDONLY | O_CLOEXEC));
  if (In.Fd < 0) throw EKFileTransfer("Cannot read " + Quoted(Source) + ": " + SystemReason(errno));
  std::vector<char> Buffer(64 * 1024);
  for (;;) {
    ssize_t Read = ::read(In.Fd, Buffer.data(), Buffer.size());
    if (Read < 0) {
      // A read interrupted by a signal is retried; a read of 0 bytes marks the end of the file.
      if (errno == EINTR) continue;
      throw EKFileTransfer("Cannot read " + Quoted(Source) + ": " + SystemReason(errno));
    }
    if (Read == 0) break;
    Target.Write(std::string_view(Buffer.data(), static_cast<std::size_t>(Read)));
  }
}

}  // namespace

void BackUpDataBase(const std::string& Target, bool AllowReplace) {
  CheckTransferTarget(Target, AllowReplace, "backup");
  const fs::path Source(GetDataBaseFileName());
  std::error_code Ec;
  if (!fs::is_regular_file(Source, Ec))
    throw EKFileTransfer("The database file " + Quoted(Source) + " does not exist");
  CopyFileReplacing(Source, Target, "The backup file");
}

void CopyFileReplacing(const std::string& Source, const std::string& Target,
                       const std::string& What) {
  try {
    TKCReplaceFile File(Target, What);
    CopyBytes(Source, File);
    File.Commit();
  } catch (const EKFileTransfer&) {
    // Rethrown as it is, so an EKTargetExists keeps its type. Every other runtime error becomes an
    // EKFileTransfer with the same message.
    throw;
  } catch (const std::runtime_error& Error) {
    throw EKFileTransfer(Error.what());
  }
}

void ExportSoftwareReport(std::int32_t SoftwareID, const std::string& Target, bool AllowReplace) {
  const fs::path TargetPath(Target);
  CheckTransferTarget(Target, AllowReplace, "report");
  if (SoftwareID < 0) throw EKFileTransfer("The software ID must not be negative");
  if (!GlobalDataAccess) throw EKFileTransfer("No database is open");

  // ExportSoftware refuses an existing file, so the report is written under the target's
  // own name in a private folder beside it, and only a complete report is moved over the
  // target.
  fs::path Folder = TargetPath.parent_path();
  if (Folder.empty()) Folder = ".";
  std::string Template = (Folder / ".ordwell-export-XXXXXX").string();
  // mkdtemp fills in the "XXXXXX" in place and creates the folder with mode 0700, so only its
  // owner can use it.
  if (::mkdtemp(Template.data()) == nullptr)
    throw EKFileTransfer("Cannot write in " + Quoted(Folder) + ": " + SystemReason(errno));
  // Lives until the function returns, after the move, so the folder is removed whether or not the
  // report reached the target.
  TKTTempFolder Temp{Template};
  const fs::path Report = fs::path(Template) / TargetPath.filename();

  std::int32_t Code = GlobalDataAccess->GetSoftwares()->ExportSoftware(SoftwareID, Report);
  if (Code == erNegativeID) throw EKFileTransfer("The software ID must not be negative");
  if (Code != erDone)
    throw EKFileTransfer("The report " + Quoted(TargetPath) + " could not be written (code " +
                         std::to_string(Code) + ")");
  try {
    MoveFileOver(Report, Target);
  } catch (const std::runtime_error& Error) {
    throw EKFileTransfer(Error.what());
  }
}
