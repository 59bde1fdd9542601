// What a delete question adds about the rows under the one deleted, so that nobody deletes a
// version of many items thinking it empty.
#pragma once

#include <cstdint>
#include <string>

// "It has 6 versions and 120 items.", "It has 14 items.", "It has 1 version."; empty when
// both counts are 0, so that the question stays as it is.
std::string DeleteImpactText(std::int32_t Versions, std::int32_t Items);

// The same for software SoftwareID: its versions and the items listed under them.
std::string SoftwareDeleteImpactText(std::int32_t SoftwareID);
