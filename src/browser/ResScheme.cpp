#include "browser/ResScheme.h"

#include <gio/gio.h>

#include <climits>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "base/AsciiText.h"
#include "base/GLibPtr.h"
#include "base/ProgramDir.h"
#include "base/Utf8Text.h"

namespace fs = std::filesystem;

namespace {

bool HasParentSegment(const std::string& Path) {
  std::size_t Start = 0;
  // Using <= also checks the empty segment after a trailing slash. Each segment must equal ".."
  // exactly: "a/../b" is refused, "a/..b" is not.
  while (Start <= Path.size()) {
    std::size_t End = Path.find('/', Start);
    if (End == std::string::npos) End = Path.size();
    if (Path.compare(Start, End - Start, "..") == 0 && End - Start == 2) return true;
    Start = End + 1;
  }
  return false;
}

// The real path of the file when it is a regular file lying inside Folder's real path.
bool ResolveInside(const std::string& Folder, const std::string& Path, fs::path& Real) {
  std::error_code Error;
  // Both paths are made canonical, which resolves symlinks and "..", so a link is judged by where
  // it leads.
  const fs::path RealFolder = fs::canonical(Folder, Error);
  if (Error) return false;
  Real = fs::canonical(Path, Error);
  if (Error || !fs::is_regular_file(Real, Error) || Error) return false;
  const std::string Inside = RealFolder.string() + "/";
  // The trailing "/" keeps a sibling such as "Interfaces2" from counting as inside "Interfaces".
  return Real.string().starts_with(Inside);
}

}  // namespace

std::string ResourcePathFromUrl(const std::string& Url) {
  static constexpr std::string_view Scheme = "files://";
  static constexpr std::string_view Host = "Res";
  // Without the scheme marker the text is cut from the eighth character on.
  const std::size_t SchemePos = Url.find(Scheme);
  const std::size_t RestStart =
      SchemePos == std::string::npos ? Scheme.size() - 1 : SchemePos + Scheme.size();
  // The URL is too short to hold anything after the scheme, so no path is returned.
  if (RestStart >= Url.size()) return std::string();
  const std::string_view Rest = std::string_view(Url).substr(RestStart);
  const std::size_t HostPos = Rest.find(Host);
  if (HostPos == std::string_view::npos) return std::string();
  const std::size_t PathStart = HostPos + Host.size() + 1;
  // "/" is already this platform's path separator.
  return PathStart < Rest.size() ? std::string(Rest.substr(PathStart)) : std::string();
}

std::string ResourceMimeType(const std::string& FileName) {
  const std::string Extension = fs::path(FileName).extension().string();
  // ".js" is answered directly rather than by the content-type guess below.
  if (SameTextAscii(Extension, ".js")) return "text/javascript";
  std::string MimeType;
  if (!Extension.empty()) {
    // Only the extension decides, as a name made of it alone shows.
    const std::string Probe = "file" + Extension;
    const TGCharPtr ContentType(g_content_type_guess(Probe.c_str(), nullptr, 0, nullptr));
    if (ContentType) {
      const TGCharPtr Mime(g_content_type_get_mime_type(ContentType.get()));
      if (Mime) MimeType = Mime.get();
    }
  }
  // An unknown or missing extension falls back to application/octet-stream.
  return MimeType.empty() ? "application/octet-stream" : MimeType;
}

TKCResScheme::TKCResScheme(bool SyncMainThread) : TKCResScheme(SyncMainThread, InterfacesDir()) {}

TKCResScheme::TKCResScheme(bool SyncMainThread, std::string Directory)
    : TCefSchemeHandlerOwn(SyncMainThread), FDirectory(std::move(Directory)) {}

bool TKCResScheme::ProcessRequest(const ICefRequest& Request, std::string& MimeType,
                                  std::int32_t& ResponseLength) {
  const std::string Relative = ResourcePathFromUrl(Request.GetUrl());
  // FPath keeps the unresolved path for the error messages below.
  FPath = FDirectory + Relative;
  fs::path Real;
  // The ".." check runs on the URL text before any file system call; any failed check cancels the
  // request and returns false.
  if (Relative.empty() || HasParentSegment(Relative) || !ResolveInside(FDirectory, FPath, Real)) {
    Cancel();
    return false;
  }
  const std::string Mime = ResourceMimeType(Relative);

  auto Stream = std::make_unique<std::ifstream>(Real, std::ios::binary);
  if (!*Stream) throw std::runtime_error("Cannot open file \"" + FPath + "\".");
  // The length is taken by seeking to the end and back, before any byte is read.
  Stream->seekg(0, std::ios::end);
  const std::streamoff Size = Stream->tellg();
  Stream->seekg(0, std::ios::beg);
  if (Size < 0 || !*Stream) throw std::runtime_error("Cannot read file \"" + FPath + "\".");
  // ResponseLength is an int32, so a file over INT32_MAX bytes is refused rather than truncated.
  if (Size > INT32_MAX) throw std::runtime_error("The file \"" + FPath + "\" is too large.");
  // FStream and the out-parameters are set only after every check has passed.
  FStream = std::move(Stream);
  MimeType = Mime;
  ResponseLength = static_cast<std::int32_t>(Size);
  return true;
}

bool TKCResScheme::ReadResponse(void* DataOut, std::int32_t BytesToRead, std::int32_t& BytesRead) {
  // With no stream or a non-positive count, zero bytes are reported, and the call still returns
  // true.
  if (!FStream || BytesToRead <= 0) {
    BytesRead = 0;
    return true;
  }
  FStream->read(static_cast<char*>(DataOut), BytesToRead);
  // gcount gives the bytes actually read: fewer than asked near the end of the file, and 0 past
  // it.
  BytesRead = static_cast<std::int32_t>(FStream->gcount());
  return true;
}
