#include "browser/TextStore.h"

#include <algorithm>
#include <cstring>

namespace {

// Small enough to be taken from the heap and used again by the next page, not mapped and
// faulted in afresh each time.
constexpr std::size_t BlockSize = 64 * 1024;

}  // namespace

std::string_view TKTTextStore::Keep(std::string_view Text) {
  if (Text.empty()) return {};
  if (static_cast<std::size_t>(FEnd - FNext) < Text.size()) {
    const std::size_t Size = std::max(BlockSize, Text.size());
    FBlocks.push_back(std::make_unique_for_overwrite<char[]>(Size));
    FNext = FBlocks.back().get();
    FEnd = FNext + Size;
  }
  char* const Copy = FNext;
  std::memcpy(Copy, Text.data(), Text.size());
  FNext += Text.size();
  FSize += Text.size();
  return {Copy, Text.size()};
}
