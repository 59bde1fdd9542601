/*
 * Writes a report through a hidden temporary file beside the target. The constructor creates it,
 * and Commit writes the bytes, closes the file and renames it over the target. The destructor
 * closes and deletes whatever Commit did not finish, so a failure at any step leaves the target
 * untouched.
 */
#include "data/ReportFile.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>

TKCReportFile::TKCReportFile(const std::string& FileName) : FFileName(FileName) {
  std::unique_ptr<gchar, decltype(&g_free)> Folder(g_path_get_dirname(FileName.c_str()), g_free);
  std::unique_ptr<gchar, decltype(&g_free)> Base(g_path_get_basename(FileName.c_str()), g_free);
  // For "out/r.html" the template is "out/.r.html.XXXXXX", and g_mkstemp_full replaces the Xs in
  // place.
  std::string Template = std::string(Folder.get()) + "/." + Base.get() + ".XXXXXX";
  // The mode is the one a plain new file gets (0666 less the umask), not mkstemp's 0600.
  const int Handle = g_mkstemp_full(Template.data(), O_RDWR | O_CLOEXEC, 0666);
  if (Handle < 0) Fail("cannot be created", errno);
  FHandle = Handle;
  FTempName = Template;
}

TKCReportFile::~TKCReportFile() {
  if (FHandle >= 0) close(FHandle);
  if (!FTempName.empty()) g_unlink(FTempName.c_str());
}

void TKCReportFile::Fail(const char* What, int Error) {
  throw std::runtime_error("The report file \"" + FFileName + "\" " + What + ": " +
                           g_strerror(Error));
}

void TKCReportFile::Commit(std::string_view Bytes) {
  while (!Bytes.empty()) {
    const ssize_t Written = write(FHandle, Bytes.data(), Bytes.size());
    if (Written < 0) {
      if (errno == EINTR) continue;
      Fail("cannot be written", errno);
    }
    // write may take fewer bytes than asked, so the rest goes out in further calls; EINTR is
    // retried.
    Bytes.remove_prefix(static_cast<std::size_t>(Written));
  }
  const int Handle = FHandle;
  // Cleared before close so the destructor never closes the handle a second time, even when close
  // fails.
  FHandle = -1;
  if (close(Handle) != 0) Fail("cannot be written", errno);
  if (std::rename(FTempName.c_str(), FFileName.c_str()) != 0) Fail("cannot be written", errno);
  // Cleared only after a successful rename, so after any failure above the destructor still
  // removes the temporary file.
  FTempName.clear();
}
