// Resource URLs: whatever the URL, only regular files inside the Interfaces folder are
// served. A folder of decoys sits around it: a file beside it, a sibling folder whose name
// begins with "Interfaces", and symbolic links inside it that lead out.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "browser/ResScheme.h"

namespace fs = std::filesystem;

namespace {

const std::string Inside = "inside:";
const std::string Outside = "OUTSIDE";

void Put(const fs::path& File, const std::string& Bytes) {
  fs::create_directories(File.parent_path());
  std::ofstream(File, std::ios::binary) << Bytes;
}

// The served folder, with a trailing "/".
const std::string& Interfaces() {
  static const std::string Folder = [] {
    const fs::path Root = FuzzFolder();
    const fs::path Served = Root / "Interfaces";
    for (const char* Name : {"Index.html", "Versions.html", "res/done.png", "ordwell.JS", "a b.txt",
                             "%20.txt", "x?y", "deep/er/file.css"}) {
      Put(Served / Name, Inside + Name);
    }
    Put(Root / "secret.txt", Outside);
    Put(Root / "Interfaces2" / "x", Outside);
    Put(Root / "Interfacesx", Outside);
    fs::create_symlink(Root / "secret.txt", Served / "link.txt");
    fs::create_directory_symlink(Root, Served / "up");
    fs::create_directory_symlink(Served / "res", Served / "same");
    return Served.string() + "/";
  }();
  return Folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string& Folder = Interfaces();
  std::string Url(reinterpret_cast<const char*>(Data), Size);
  // Most inputs are the path after the usual prefix; the first byte says which.
  if (Size > 0 && (Data[0] & 1) == 0) Url = "files://Res/" + Url.substr(1);

  const std::string Relative = ResourcePathFromUrl(Url);
  FuzzCheck(Relative.size() <= Url.size(), "the path is longer than the URL");

  TKCResScheme Handler(false, Folder);
  std::string MimeType;
  std::int32_t Length = -1;
  bool Handled = false;
  try {
    Handled = Handler.ProcessRequest(TFakeRequest(Url, std::nullopt), MimeType, Length);
  } catch (const std::runtime_error&) {
    return 0;  // an error ends the request; nothing was served
  }
  if (!Handled) {
    FuzzCheck(Length == -1 && MimeType.empty(), "an unhandled request set an answer");
    return 0;
  }
  const fs::path Real = fs::canonical(Folder + Relative);
  const std::string Base = fs::canonical(Folder).string() + "/";
  FuzzCheck(Real.string().starts_with(Base), "a path outside Interfaces resolved: " + Url);
  FuzzCheck(!MimeType.empty(), "served without a MIME type");

  std::string Body;
  char Buffer[5];
  std::int32_t Read = 0;
  do {
    FuzzCheck(Handler.ReadResponse(Buffer, sizeof Buffer, Read), "ReadResponse failed");
    Body.append(Buffer, static_cast<std::size_t>(Read));
  } while (Read > 0);
  FuzzCheck(static_cast<std::int32_t>(Body.size()) == Length, "body length differs");
  FuzzCheck(Body.starts_with(Inside), "served a file from outside Interfaces: " + Url);
  return 0;
}
