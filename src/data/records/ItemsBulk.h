// Changes to several items at once, each in one transaction: all of them are made or, when
// one statement fails, none. Each returns 0 or the failure's code, with its message in Error,
// as the repositories' writes do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/records/DataType.h"

using TKTItemIDs = std::vector<std::int32_t>;

// Moves the items ItemIDs of software SoftwareID to its version ToVersionID. An item of
// another software stays where it is; a version that is not the software's is refused.
std::int32_t MoveItems(std::int32_t SoftwareID, const TKTItemIDs& ItemIDs, std::int32_t ToVersionID,
                       std::string& Error);

std::int32_t SetItemsType(const TKTItemIDs& ItemIDs, TKTItemType ItemType, std::string& Error);
std::int32_t SetItemsStatus(const TKTItemIDs& ItemIDs, TKTStatus Status, std::string& Error);
std::int32_t DeleteItems(const TKTItemIDs& ItemIDs, std::string& Error);
