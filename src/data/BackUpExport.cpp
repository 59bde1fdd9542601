#include "data/BackUpExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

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

// Refuses targets that cannot or may not be written; returns the folder that will hold it.
fs::path CheckTarget(const fs::path& Target, bool AllowReplace, const char* What) {
  if (Target.empty()) throw EKFileTransfer(std::string("No file name given for the ") + What);
  std::error_code Ec;
  fs::file_status Status = fs::status(Target, Ec);
  if (fs::is_directory(Status)) throw EKFileTransfer(Quoted(Target) + " is a folder, not a file");
  if (fs::exists(fs::symlink_status(Target, Ec)) && !AllowReplace)
    throw EKTargetExists("The file " + Quoted(Target) + " already exists");
  fs::path Folder = Target.parent_path();
  if (Folder.empty()) Folder = ".";
  if (!fs::is_directory(Folder, Ec))
    throw EKFileTransfer("The folder " + Quoted(Folder) + " does not exist");
  return Folder;
}

// A file descriptor closed when it goes out of scope.
struct TKTFd {
  int Fd = -1;
  explicit TKTFd(int F) : Fd(F) {}
  ~TKTFd() {
    if (Fd >= 0) ::close(Fd);
  }
  TKTFd(const TKTFd&) = delete;
  TKTFd& operator=(const TKTFd&) = delete;
  int Release() {
    int F = Fd;
    Fd = -1;
    return F;
  }
};

// Removes the temporary path unless the transfer completed.
struct TKTTempGuard {
  fs::path Path;
  bool Keep = false;
  ~TKTTempGuard() {
    std::error_code Ec;
    if (!Keep && !Path.empty()) fs::remove_all(Path, Ec);
  }
};

void WriteAll(int Fd, const char* Bytes, std::size_t Size) {
  while (Size > 0) {
    ssize_t Written = ::write(Fd, Bytes, Size);
    if (Written < 0) {
      if (errno == EINTR) continue;
      throw EKFileTransfer(SystemReason(errno));
    }
    Bytes += Written;
    Size -= static_cast<std::size_t>(Written);
  }
}

void CopyBytes(const fs::path& Source, int TargetFd) {
  TKTFd In(::open(Source.c_str(), O_RDONLY | O_CLOEXEC));
  if (In.Fd < 0) throw EKFileTransfer("Cannot read " + Quoted(Source) + ": " + SystemReason(errno));
  char Buffer[64 * 1024];
  for (;;) {
    ssize_t Read = ::read(In.Fd, Buffer, sizeof Buffer);
    if (Read < 0) {
      if (errno == EINTR) continue;
      throw EKFileTransfer("Cannot read " + Quoted(Source) + ": " + SystemReason(errno));
    }
    if (Read == 0) break;
    WriteAll(TargetFd, Buffer, static_cast<std::size_t>(Read));
  }
}

mode_t CurrentUmask() {
  mode_t Mask = ::umask(0);
  ::umask(Mask);
  return Mask;
}

void RenameOver(const fs::path& From, const fs::path& To) {
  std::error_code Ec;
  fs::rename(From, To, Ec);
  if (Ec) throw EKFileTransfer("Cannot write " + Quoted(To) + ": " + Ec.message());
}

}  // namespace

void BackUpDataBase(const std::string& Target, bool AllowReplace) {
  const fs::path TargetPath(Target);
  const fs::path Folder = CheckTarget(TargetPath, AllowReplace, "backup");
  const fs::path Source(GetDataBaseFileName());
  std::error_code Ec;
  if (!fs::is_regular_file(Source, Ec))
    throw EKFileTransfer("The database file " + Quoted(Source) + " does not exist");
  if (fs::equivalent(Source, TargetPath, Ec))
    throw EKFileTransfer("The backup cannot replace the database file itself");

  std::string Template = (Folder / ("." + TargetPath.filename().string() + ".XXXXXX")).string();
  TKTFd Out(::mkstemp(Template.data()));
  if (Out.Fd < 0)
    throw EKFileTransfer("Cannot write in " + Quoted(Folder) + ": " + SystemReason(errno));
  TKTTempGuard Temp{Template};
  try {
    CopyBytes(Source, Out.Fd);
    if (::fsync(Out.Fd) != 0) throw EKFileTransfer(SystemReason(errno));
    if (::close(Out.Release()) != 0) throw EKFileTransfer(SystemReason(errno));
  } catch (const EKFileTransfer& Error) {
    throw EKFileTransfer("Cannot write " + Quoted(TargetPath) + ": " + Error.what());
  }
  // mkstemp makes the file private; a backup gets the permissions of any new file.
  ::chmod(Template.c_str(), 0666 & ~CurrentUmask());
  RenameOver(Template, TargetPath);
  Temp.Keep = true;
}

void ExportSoftwareReport(std::int32_t SoftwareID, const std::string& Target, bool AllowReplace) {
  const fs::path TargetPath(Target);
  const fs::path Folder = CheckTarget(TargetPath, AllowReplace, "report");
  if (SoftwareID < 0) throw EKFileTransfer("The software ID must not be negative");
  if (!GlobalDataAccess) throw EKFileTransfer("No database is open");

  // A private folder beside the target: the report is written there under the target's
  // own name, and only a complete report is moved over the target.
  std::string Template = (Folder / ".ordwell-export-XXXXXX").string();
  if (::mkdtemp(Template.data()) == nullptr)
    throw EKFileTransfer("Cannot write in " + Quoted(Folder) + ": " + SystemReason(errno));
  TKTTempGuard Temp{Template};
  const fs::path Report = fs::path(Template) / TargetPath.filename();

  std::int32_t Code = GlobalDataAccess->GetSoftwares()->ExportSoftware(SoftwareID, Report);
  if (Code == 1) throw EKFileTransfer("The software ID must not be negative");
  if (Code != 0)
    throw EKFileTransfer("The report " + Quoted(TargetPath) + " could not be written (code " +
                         std::to_string(Code) + ")");
  RenameOver(Report, TargetPath);
}
