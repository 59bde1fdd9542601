// The handler of the "files" scheme: serves files from the Interfaces folder beside the
// program, and nothing outside it.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "engine/SchemeRegistration.h"

class TKCResScheme : public TCefSchemeHandlerOwn {
 public:
  // Serves the program's Interfaces folder.
  explicit TKCResScheme(bool SyncMainThread);
  // Serves Directory (with a trailing "/") instead.
  TKCResScheme(bool SyncMainThread, std::string Directory);

  bool ProcessRequest(const ICefRequest& Request, std::string& MimeType,
                      std::int32_t& ResponseLength) override;
  bool ReadResponse(void* DataOut, std::int32_t BytesToRead, std::int32_t& BytesRead) override;

 private:
  std::string FPath;
  std::string FDirectory;
  std::unique_ptr<std::ifstream> FStream;
};

// The path of the requested file relative to the Interfaces folder: what follows "Res" and
// one more character; not decoded, a query stays part of the name.
std::string ResourcePathFromUrl(const std::string& Url);
// The MIME type served for a file name, chosen by its extension.
std::string ResourceMimeType(const std::string& FileName);
