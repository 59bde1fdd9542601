/*
 * Keep replaces the held rest and raises the number; Take hands it out once, and only under the
 * latest number.
 */
#include "browser/PageRest.h"

std::uint64_t TKCPageRest::Keep(std::string Markup) {
  FMarkup = std::move(Markup);
  return ++FNumber;
}

std::optional<std::string> TKCPageRest::Take(std::uint64_t Number) {
  if (Number != FNumber || !FMarkup) return std::nullopt;
  std::optional<std::string> Markup = std::move(FMarkup);
  FMarkup.reset();
  return Markup;
}
