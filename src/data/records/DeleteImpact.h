// What a delete question adds about the rows under the one deleted, so that nobody deletes a
// version of many items thinking it empty.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

// "It has 6 versions and 120 items.", "It has 14 items.", "It has 1 version."; empty when
// both counts are 0, so that the question stays as it is.
std::string DeleteImpactText(std::int32_t Versions, std::int32_t Items);

// DeleteImpactText's text written onto Out (a string, or a page writer: anything with
// std::string's append), after Before; nothing at all when the text is empty. A page of many
// versions writes it without a string for each.
template <class TOut>
void AppendDeleteImpact(TOut& Out, std::string_view Before, std::int32_t Versions,
                        std::int32_t Items) {
  if (Versions <= 0 && Items <= 0) return;
  const auto Counted = [&Out](std::int32_t Count, std::string_view Noun) {
    char Digits[16];
    const char* const DigitsEnd = std::to_chars(Digits, Digits + sizeof Digits, Count).ptr;
    Out.append(std::string_view(Digits, static_cast<std::size_t>(DigitsEnd - Digits)));
    Out.append(" ");
    Out.append(Noun);
    if (Count != 1) Out.append("s");
  };
  Out.append(Before);
  Out.append("It has ");
  if (Versions > 0) Counted(Versions, "version");
  if (Versions > 0 && Items > 0) Out.append(" and ");
  if (Items > 0) Counted(Items, "item");
  Out.append(".");
}

// The same for software SoftwareID: its versions and the items listed under them.
std::string SoftwareDeleteImpactText(std::int32_t SoftwareID);
