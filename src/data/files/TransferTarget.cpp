#include "data/files/TransferTarget.h"

#include <sys/stat.h>

#include <filesystem>

#include "base/AsciiText.h"
#include "base/ReplaceFile.h"
#include "data/sqlite/DataBase.h"

namespace fs = std::filesystem;

std::string Quoted(const fs::path& Path) {
  return "\"" + Path.string() + "\"";
}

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
