#include "base/ReplaceFile.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

#include "base/GLibPtr.h"

namespace {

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

// 0, or the errno of the failed rename.
int RenameAndSync(const std::string& From, const std::string& To) {
  if (std::rename(From.c_str(), To.c_str()) != 0) return errno;
  SyncFolder(FolderOf(To));
  return 0;
}

}  // namespace

TKCReplaceFile::TKCReplaceFile(const std::string& Target, std::string What)
    : FTarget(Target), FWhat(std::move(What)) {
  // Short on purpose: a name built from the target's would exceed the folder's name
  // limit for long target names.
  std::string Template = FolderOf(Target) + "/.ow-XXXXXX";
  // The mode is the one a plain new file gets (0666 less the umask), not mkstemp's 0600.
  const int Handle = g_mkstemp_full(Template.data(), O_RDWR | O_CLOEXEC, 0666);
  if (Handle < 0) Fail("cannot be created", errno);
  FHandle = Handle;
  FTempName = Template;
}

TKCReplaceFile::~TKCReplaceFile() {
  if (FHandle >= 0) close(FHandle);
  if (!FTempName.empty()) g_unlink(FTempName.c_str());
}

void TKCReplaceFile::Fail(const char* Happened, int Error) const {
  throw std::runtime_error(FWhat + " \"" + FTarget + "\" " + Happened + ": " + g_strerror(Error));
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
  if (fsync(FHandle) != 0) Fail("cannot be written", errno);
  const int Handle = FHandle;
  FHandle = -1;
  if (close(Handle) != 0) Fail("cannot be written", errno);
  if (const int Error = RenameAndSync(FTempName, FTarget)) Fail("cannot be written", Error);
  FTempName.clear();
}

void MoveFileOver(const std::string& From, const std::string& To) {
  if (const int Error = RenameAndSync(From, To))
    throw std::runtime_error("\"" + To + "\" cannot be replaced: " + g_strerror(Error));
}
