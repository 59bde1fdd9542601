// Copies of many short texts, kept in blocks that never move: each copy stays where it was
// put while the store lives. A page keeps the texts of 10,000 rows in a few dozen blocks,
// with no reallocation copying what was kept before.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class TKTTextStore {
 public:
  // A copy of Text, valid while the store lives.
  std::string_view Keep(std::string_view Text);
  // The bytes kept so far.
  std::size_t Size() const { return FSize; }

 private:
  std::vector<std::unique_ptr<char[]>> FBlocks;
  char* FNext = nullptr;
  char* FEnd = nullptr;
  std::size_t FSize = 0;
};
