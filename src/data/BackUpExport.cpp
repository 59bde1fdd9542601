#include "data/BackUpExport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#include "base/AsciiText.h"
#include "base/ReplaceFile.h"
#include "data/DataBase.h"
#include "data/IDataAccess.h"
#include "data/SQLiteBackup.h"
#include "data/SQLiteTable.h"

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
  if (::stat(Path.c_str(), &TargetInfo) != 0) return false;
  if (::stat(GetDataBaseFileName().c_str(), &DataBaseInfo) != 0) return false;
  return TargetInfo.st_dev == DataBaseInfo.st_dev && TargetInfo.st_ino == DataBaseInfo.st_ino;
}

namespace {

// Whether Target, followed through symbolic links, is one of the files SQLite keeps beside
// the database ("ordwell.db-journal", "-wal", "-shm"), existing or not: its folder is the
// database's folder (by identity) and its name one of those (in any letter case, for file
// systems that ignore it).
bool IsDataBaseCompanion(const fs::path& Target) {
  std::error_code Ec;
  fs::path Final = Target;
  // A link that leads to a missing file still names where a write would go.
  for (int Depth = 0; Depth < 40 && fs::is_symlink(Final, Ec); ++Depth) {
    const fs::path Next = fs::read_symlink(Final, Ec);
    if (Ec) break;
    Final = Next.is_absolute() ? Next : Final.parent_path() / Next;
  }
  const fs::path DataBase(GetDataBaseFileName());
  const std::string Name = Final.filename().string();
  bool Companion = false;
  for (const char* Suffix : {"-journal", "-wal", "-shm"})
    Companion = Companion || SameTextAscii(Name, DataBase.filename().string() + Suffix);
  if (!Companion) return false;
  fs::path Folder = Final.parent_path();
  if (Folder.empty()) Folder = ".";
  return fs::equivalent(Folder, DataBase.parent_path(), Ec);
}

}  // namespace

void CheckTransferTarget(const std::string& TargetName, bool AllowReplace,
                         const std::string& What) {
  const fs::path Target(TargetName);
  if (Target.empty()) throw EKFileTransfer("No file name given for the " + What);
  if (IsDataBaseFile(TargetName))
    throw EKFileTransfer(Quoted(Target) + " is the database file: the " + What +
                         " cannot be written over it");
  if (IsDataBaseCompanion(Target))
    throw EKFileTransfer(Quoted(Target) + " is a file the database keeps beside it: the " + What +
                         " cannot be written there");
  std::error_code Ec;
  fs::file_status Status = fs::status(Target, Ec);
  if (fs::is_directory(Status)) throw EKFileTransfer(Quoted(Target) + " is a folder, not a file");
  const bool Exists = fs::exists(fs::symlink_status(Target, Ec));
  if (Exists && !AllowReplace)
    throw EKTargetExists("The file " + Quoted(Target) + " already exists");
  // A device or a pipe must never be replaced by a file, nor a file that has other names.
  if (const std::string Reason = Exists ? WhyNotReplaceable(TargetName) : ""; !Reason.empty())
    throw EKFileTransfer(Quoted(Target) + " cannot be replaced: " + Reason);
  fs::path Folder = Target.parent_path();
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
    fs::remove_all(Path, Ec);
  }
};

// One committed state of the database written into File's temporary file and checked, before
// it may take the target's place: another program may be writing meanwhile.
void WriteSnapshot(const std::string& DataBaseFile, TKCReplaceFile& File) {
  {
    TSQLiteDatabase Source(DataBaseFile, TSQLiteOpenMode::ReadWrite);
    if (!ReadDataBaseFile(Source, [&](std::string_view Bytes) { File.Write(Bytes); })) {
      // In WAL mode the file alone is not the database. SQLite's copy is marked for WAL like
      // its source; a backup is one plain file again.
      TSQLiteDatabase Copy(File.TempName(), TSQLiteOpenMode::ReadWrite);
      CopyDataBase(Source, Copy);
      Copy.GetTableString("PRAGMA journal_mode=DELETE");
    }
  }
  TSQLiteDatabase Copy(File.TempName(), TSQLiteOpenMode::ReadOnly);
  const std::string Check = Copy.GetTableString("PRAGMA quick_check");
  if (Check != "ok")
    throw EKFileTransfer("The database " + Quoted(DataBaseFile) +
                         " is damaged, so it was not backed up: " + Check);
}

}  // namespace

void BackUpDataBase(const std::string& Target, bool AllowReplace) {
  CheckTransferTarget(Target, AllowReplace, "backup");
  const fs::path Source(GetDataBaseFileName());
  std::error_code Ec;
  if (!fs::is_regular_file(Source, Ec))
    throw EKFileTransfer("The database file " + Quoted(Source) + " does not exist");
  try {
    TKCReplaceFile File(Target, "The backup file");
    // A backup is as private as the database it copies.
    File.SetModeFrom(Source);
    WriteSnapshot(Source, File);
    File.Commit();
  } catch (const EKFileTransfer&) {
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
  if (::mkdtemp(Template.data()) == nullptr)
    throw EKFileTransfer("Cannot write in " + Quoted(Folder) + ": " + SystemReason(errno));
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
