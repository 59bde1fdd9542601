// What deletes leave behind: a product's delete keeps its versions and items, a version's
// delete keeps its items, and no page reaches them any more. They are found here, grouped by
// the owner that is gone, and either given a new owner row under the old ID (so every page
// shows them again) or deleted for good.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/undo/UndoHistory.h"

class IKDbConnection;

// A version or an item in a group: its ID and the text a list shows of it.
struct TKTOrphan {
  std::int32_t ID = 0;
  std::string Text;
};

// The rows of one missing owner. A missing product (VersionID < 0) holds the versions and
// items of SoftwareID; a missing version holds the items filed under SoftwareID (which
// exists) and VersionID.
struct TKTOrphanGroup {
  std::int32_t SoftwareID = 0;
  std::int32_t VersionID = -1;
  std::vector<TKTOrphan> Versions;
  std::vector<TKTOrphan> Items;
  bool IsProduct() const { return VersionID < 0; }
};

// A restore or delete that no longer applies (the owner is back, or its ID is taken).
class EKRecover : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Missing products first, by ID, then missing versions by product and ID.
std::vector<TKTOrphanGroup> FindOrphans(IKDbConnection& DataBase);

// The names a restored owner gets.
std::string RecoveredProductName(std::int32_t SoftwareID);
std::string RecoveredVersionName(std::int32_t VersionID);

// Re-creates the missing owner of the group (SoftwareID, VersionID) under its old ID.
void RestoreOrphanOwner(IKDbConnection& DataBase, std::int32_t SoftwareID, std::int32_t VersionID);
// The row the restore of the group (SoftwareID, VersionID) adds: the missing owner.
TKTRowKey OrphanOwnerRow(std::int32_t SoftwareID, std::int32_t VersionID);
// The rows DeleteOrphans of the same group deletes, as they stand now.
std::vector<TKTRowKey> OrphanRows(IKDbConnection& DataBase, std::int32_t SoftwareID,
                                  std::int32_t VersionID);
// Deletes the rows of the group for good; returns how many rows went.
std::int32_t DeleteOrphans(IKDbConnection& DataBase, std::int32_t SoftwareID,
                           std::int32_t VersionID);
