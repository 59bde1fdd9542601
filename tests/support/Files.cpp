/*
 * File helpers that report no errors: a read that fails gives "", and a failed write leaves no
 * sign.
 */
#include "support/Files.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Bytes;
  Bytes << In.rdbuf();
  return Bytes.str();
}

void WriteFile(const fs::path& Path, const std::string& Bytes) {
  // A parent that cannot be made is left to the open below to fail on.
  std::error_code Ignored;
  if (Path.has_parent_path()) fs::create_directories(Path.parent_path(), Ignored);
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out << Bytes;
}

std::vector<std::string> FilesIn(const fs::path& Folder) {
  std::vector<std::string> Names;
  // A missing Folder makes directory_iterator throw std::filesystem::error.
  for (const auto& Entry : fs::directory_iterator(Folder)) {
    if (Entry.is_regular_file()) Names.push_back(Entry.path().filename().string());
  }
  // Sorting gives a fixed order, whatever order the directory lists its entries in.
  std::sort(Names.begin(), Names.end());
  return Names;
}
