#include "base/ReplaceFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

#include "base/GLibPtr.h"

namespace {

const std::string_view TempPrefix = ".ordwell-tmp-";

std::string FolderOf(const std::string& FileName) {
  const TGCharPtr Folder(g_path_get_dirname(FileName.c_str()));
  return Folder.get();
}

// Best effort: the rename has happened when this runs, and some file systems cannot flush
// a folder at all, so a failure here does not make the new file any less complete.
void SyncFolder(const std::string& Folder) {
  const int Handle = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Handle < 0) return;
  fsync(Handle);
  close(Handle);
}

// "" when Info, an existing target, may be replaced; otherwise why not.
std::string NotReplaceable(const struct stat& Info) {
  if (!S_ISREG(Info.st_mode)) return "it is not a regular file";
  if (Info.st_nlink > 1)
    return "it has other names (hard links), which would keep the old content; remove them "
           "or choose another file";
  return "";
}

// Gives Handle the mode (and, where this process may, the owner) of the file it replaces.
// The owner first: a change of owner may clear mode bits.
void TakeOver(int Handle, const struct stat& Old, mode_t Mode) {
  if (Old.st_uid != geteuid() || Old.st_gid != getegid()) {
    if (fchown(Handle, Old.st_uid, Old.st_gid) != 0 && fchown(Handle, -1, Old.st_gid) != 0) {
      // Not allowed: the file then belongs to whoever replaced it, as a new file would.
    }
  }
  fchmod(Handle, Mode);
}

// The process ID in a temporary file's name, or 0 when Name is none of ours.
pid_t TempOwner(std::string_view Name) {
  if (!Name.starts_with(TempPrefix)) return 0;
  Name.remove_prefix(TempPrefix.size());
  pid_t Pid = 0;
  const auto [End, Error] = std::from_chars(Name.data(), Name.data() + Name.size(), Pid);
  if (Error != std::errc() || Pid <= 0 || End == Name.data()) return 0;
  Name.remove_prefix(static_cast<std::size_t>(End - Name.data()));
  // "-" and the six letters or digits the template's X become.
  if (Name.size() < 7 || Name[0] != '-') return 0;
  for (std::size_t Index = 1; Index <= 6; ++Index) {
    if (!g_ascii_isalnum(Name[Index])) return 0;
  }
  Name.remove_prefix(7);
  return Name.empty() || Name == "-journal" || Name == "-wal" || Name == "-shm" ? Pid : 0;
}

struct TKTDirCloser {
  void operator()(DIR* Dir) const { closedir(Dir); }
};

}  // namespace

TKCReplaceFile::TKCReplaceFile(const std::string& Target, std::string What)
    : FTarget(Target), FWhat(std::move(What)) {
  // Checked again at Commit; refusing now spares writing a copy in vain.
  ExistingTarget();
  // Short on purpose: a name built from the target's would exceed the folder's name
  // limit for long target names.
  std::string Template =
      FolderOf(Target) + "/" + std::string(TempPrefix) + std::to_string(getpid()) + "-XXXXXX";
  // Created as a plain new file would be (0666 less the umask) to learn that mode, then
  // made private while it fills: it may hold a copy of the database.
  const int Handle = g_mkstemp_full(Template.data(), O_RDWR | O_CLOEXEC, 0666);
  if (Handle < 0) Fail("cannot be created", errno);
  FHandle = Handle;
  FTempName = Template;
  struct stat Info {};
  if (fstat(FHandle, &Info) == 0) FNewMode = Info.st_mode & 0777;
  fchmod(FHandle, 0600);
}

TKCReplaceFile::~TKCReplaceFile() {
  if (FHandle >= 0) close(FHandle);
  if (!FTempName.empty()) g_unlink(FTempName.c_str());
}

void TKCReplaceFile::Fail(const char* Happened, int Error) const {
  throw std::runtime_error(FWhat + " \"" + FTarget + "\" " + Happened + ": " + g_strerror(Error));
}

void TKCReplaceFile::Refuse(const std::string& Reason) const {
  throw std::runtime_error(FWhat + " \"" + FTarget + "\" cannot be replaced: " + Reason);
}

std::optional<struct stat> TKCReplaceFile::ExistingTarget() const {
  struct stat Info {};
  if (stat(FTarget.c_str(), &Info) != 0) {
    if (const std::string Reason = WhyNotReplaceable(FTarget); !Reason.empty()) Refuse(Reason);
    return std::nullopt;
  }
  if (const std::string Reason = NotReplaceable(Info); !Reason.empty()) Refuse(Reason);
  return Info;
}

std::string WhyNotReplaceable(const std::string& Target) {
  struct stat Info {};
  if (stat(Target.c_str(), &Info) == 0) return NotReplaceable(Info);
  if (lstat(Target.c_str(), &Info) == 0) return "it is a symbolic link to a missing file";
  return "";
}

void TKCReplaceFile::SetModeFrom(const std::string& Source) {
  struct stat Info {};
  if (stat(Source.c_str(), &Info) != 0)
    throw std::runtime_error("\"" + Source + "\" cannot be read: " + g_strerror(errno));
  FSourceMode = Info.st_mode & 0777;
}

void TKCReplaceFile::Write(std::string_view Bytes) {
  while (!Bytes.empty()) {
    const ssize_t Written = write(FHandle, Bytes.data(), Bytes.size());
    if (Written < 0) {
      if (errno == EINTR) continue;
      Fail("cannot be written", errno);
    }
    Bytes.remove_prefix(static_cast<std::size_t>(Written));
  }
}

void TKCReplaceFile::Commit() {
  const std::optional<struct stat> Old = ExistingTarget();
  mode_t Mode = Old ? (Old->st_mode & 0777) : FNewMode;
  if (FSourceMode) Mode = Old ? (Mode & *FSourceMode) : *FSourceMode;
  if (Old)
    TakeOver(FHandle, *Old, Mode);
  else
    fchmod(FHandle, Mode);
  if (fsync(FHandle) != 0) Fail("cannot be written", errno);
  const int Handle = FHandle;
  FHandle = -1;
  if (close(Handle) != 0) Fail("cannot be written", errno);
  if (std::rename(FTempName.c_str(), FTarget.c_str()) != 0) Fail("cannot be written", errno);
  FTempName.clear();
  SyncFolder(FolderOf(FTarget));
}

void MoveFileOver(const std::string& From, const std::string& To) {
  const auto Refused = [&To](const std::string& Reason) {
    return std::runtime_error("\"" + To + "\" cannot be replaced: " + Reason);
  };
  if (const std::string Reason = WhyNotReplaceable(To); !Reason.empty()) throw Refused(Reason);
  struct stat Old {};
  if (stat(To.c_str(), &Old) == 0) {
    const int Handle = open(From.c_str(), O_RDONLY | O_CLOEXEC);
    if (Handle >= 0) {
      TakeOver(Handle, Old, Old.st_mode & 0777);
      close(Handle);
    }
  }
  if (std::rename(From.c_str(), To.c_str()) != 0) throw Refused(g_strerror(errno));
  SyncFolder(FolderOf(To));
}

std::string TemporaryFileName(const std::string& Folder, std::string_view Tag) {
  return FolderOf(Folder + "/x") + "/" + std::string(TempPrefix) + std::to_string(getpid()) + "-" +
         std::string(Tag);
}

void RemoveStaleTemporaries(const std::string& Folder) {
  const std::unique_ptr<DIR, TKTDirCloser> Dir(opendir(Folder.c_str()));
  if (!Dir) return;
  const int Handle = dirfd(Dir.get());
  while (const dirent* Entry = readdir(Dir.get())) {
    const pid_t Pid = TempOwner(Entry->d_name);
    if (Pid == 0) continue;
    // A process that runs (or that this user may not signal) may still need the file.
    if (kill(Pid, 0) == 0 || errno != ESRCH) continue;
    struct stat Info {};
    if (fstatat(Handle, Entry->d_name, &Info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(Info.st_mode) || Info.st_uid != geteuid()) continue;
    unlinkat(Handle, Entry->d_name, 0);
  }
}
