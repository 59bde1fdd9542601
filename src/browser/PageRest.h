// The part of a long list page that comes after its first screen. The page is answered with
// the entries that fill the first screen, so that it shows at once; the rest of the same
// reading waits here until the page's script asks for it, and is appended in slices after the
// first paint. Kept by the window between requests (a command handler lives for one request).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class TKCPageRest {
 public:
  // Keeps Markup as the rest of the page just built, in place of any rest not asked for;
  // returns the number the page asks for it by.
  std::uint64_t Keep(std::string Markup);
  // The rest kept under Number, once: nothing when another page was built since.
  std::optional<std::string> Take(std::uint64_t Number);

 private:
  std::uint64_t FNumber = 0;
  std::optional<std::string> FMarkup;
};
