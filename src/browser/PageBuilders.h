// The two list pages: the versions of one software and the items of one version, built
// from the templates in the Interfaces folder. Each returns the page text; the command
// handler sets it as its answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/records/DataType.h"

// Templates come from Folder (with a trailing "/"), by default the program's Interfaces
// folder. A template that cannot be read raises std::runtime_error.
std::string BuildVersionsPage(std::int32_t SoftwareID);
std::string BuildVersionsPage(std::int32_t SoftwareID, const std::string& Folder);
std::string BuildItemsPage(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType);
std::string BuildItemsPage(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType,
                           const std::string& Folder);

// The separator written after each list entry: LF then CR, which comes out as an empty line.
inline constexpr std::string_view EntrySeparator = "\n\r";
