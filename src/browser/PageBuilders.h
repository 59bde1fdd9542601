// The two list pages: the versions of one software and the items of one version, built
// from the templates in the Interfaces folder. Each returns the page text; the command
// handler sets it as its answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/records/DataType.h"

class TKCPageRest;

// Templates come from Folder (with a trailing "/"), by default the program's Interfaces
// folder. A template that cannot be read raises std::runtime_error.
std::string BuildVersionsPage(std::int32_t SoftwareID);
std::string BuildVersionsPage(std::int32_t SoftwareID, const std::string& Folder);
std::string BuildItemsPage(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType);
std::string BuildItemsPage(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType,
                           const std::string& Folder);
// The items page for the window: with Rest, a list longer than FirstScreenEntries is answered
// with its first entries only, the rest of it kept in Rest for the page's script, which adds
// it after the first paint (the template's {ItemsRest} names it). A template without
// {ItemsRest} gets the whole list.
std::string BuildItemsPage(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType,
                           TKCPageRest* Rest);
std::string BuildItemsPage(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType,
                           const std::string& Folder, TKCPageRest* Rest);

// How many entries a page sends before its first paint: more than the tallest screen shows.
inline constexpr std::size_t FirstScreenEntries = 60;

// The attribute ({ItemsRest}, {ResultsRest}) by which a page names the rest kept for it.
std::string PageRestAttribute(std::uint64_t Number);

// The separator written after each list entry: LF then CR, which comes out as an empty line.
inline constexpr std::string_view EntrySeparator = "\n\r";
