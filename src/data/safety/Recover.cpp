/*
 * Finds the rows that deletes left unreachable, groups them by the owner that is missing, and then
 * either re-creates that owner under its old ID or deletes the group's rows. FindOrphans builds
 * the groups from two queries. RestoreOrphanOwner and DeleteOrphans each take one group's
 * (SoftwareID, VersionID) key, where VersionID -1 means a missing product. Each re-checks inside
 * its own transaction that the group still stands as found, and raises EKRecover if it does not.
 * OrphanOwnerRow and OrphanRows name in advance the rows that a restore adds or a delete removes,
 * and OrphanRows runs the same selections in the same order as the deletes.
 */
#include "data/safety/Recover.h"

#include <map>
#include <utility>

#include "data/db/Table.h"
#include "data/records/DataType.h"
#include "data/records/Repository.h"

namespace {

// Items a page reaches: their product exists and so does their version, under that product.
const char* const UnreachableItems =
    "SELECT ID, SoftwareID, VersionID, SortDescription FROM Items WHERE SoftwareID NOT IN "
    "(SELECT ID FROM software) OR NOT EXISTS (SELECT 1 FROM versions WHERE versions.ID = "
    "Items.VersionID AND versions.SoftwareID = Items.SoftwareID) ORDER BY SoftwareID, VersionID, "
    "ID";

// Counts the matching software rows, so the answer is the text "0" when the product is absent.
bool SoftwareExists(IKDbConnection& DataBase, std::int32_t SoftwareID) {
  DataBase.AddParamInt(":ID", SoftwareID);
  return DataBase.GetTableString("SELECT COUNT(*) FROM software WHERE ID=:ID") != "0";
}

// The software the version VersionID belongs to, or none.
std::string VersionOwner(IKDbConnection& DataBase, std::int32_t VersionID) {
  DataBase.AddParamInt(":ID", VersionID);
  return DataBase.GetTableString("SELECT SoftwareID FROM versions WHERE ID=:ID");
}

std::string VersionText(const std::string& Number, const std::string& Name) {
  if (Name.empty()) return Number;
  if (Number.empty()) return Name;
  return Number + " " + Name;
}

// The group is still what the page showed: its owner is missing.
void CheckStillMissing(IKDbConnection& DataBase, std::int32_t SoftwareID, std::int32_t VersionID) {
  if (VersionID < 0) {
    if (SoftwareExists(DataBase, SoftwareID))
      throw EKRecover("Product " + std::to_string(SoftwareID) + " exists again");
    return;
  }
  // For a version group the product must exist, because the version will be filed under it.
  if (!SoftwareExists(DataBase, SoftwareID))
    throw EKRecover("Product " + std::to_string(SoftwareID) + " of version " +
                    std::to_string(VersionID) + " is missing too: restore the product first");
  // An owner equal to SoftwareID means the version is back. Any other non-empty owner means the ID
  // now belongs to another product's version, so a new row under that ID would clash with it.
  const std::string Owner = VersionOwner(DataBase, VersionID);
  if (Owner == std::to_string(SoftwareID))
    throw EKRecover("Version " + std::to_string(VersionID) + " exists again");
  if (!Owner.empty())
    throw EKRecover("The ID " + std::to_string(VersionID) + " belongs to a version of product " +
                    Owner + ": these items can only be deleted");
}

}  // namespace

std::vector<TKTOrphanGroup> FindOrphans(IKDbConnection& DataBase) {
  // Keyed by (SoftwareID, VersionID), so each missing owner gets one group and iteration runs by
  // product ID, then by version ID. Group fills in the key fields on first use.
  std::map<std::pair<std::int32_t, std::int32_t>, TKTOrphanGroup> Groups;
  auto Group = [&Groups](std::int32_t SoftwareID, std::int32_t VersionID) -> TKTOrphanGroup& {
    TKTOrphanGroup& Found = Groups[{SoftwareID, VersionID}];
    Found.SoftwareID = SoftwareID;
    Found.VersionID = VersionID;
    return Found;
  };
  auto Versions = DataBase.GetTable(
      "SELECT ID, SoftwareID, VersionString, VersionName FROM versions WHERE SoftwareID NOT IN "
      "(SELECT ID FROM software) ORDER BY SoftwareID, ID");
  for (; !Versions->Eof(); Versions->Next()) {
    // Every version found here has no product, so it joins its product's group under VersionID -1.
    Group(static_cast<std::int32_t>(Versions->FieldAsInteger(1)), -1)
        .Versions.push_back({static_cast<std::int32_t>(Versions->FieldAsInteger(0)),
                             VersionText(Versions->FieldAsString(2), Versions->FieldAsString(3))});
  }
  std::map<std::int32_t, bool> Products;
  auto Items = DataBase.GetTable(UnreachableItems);
  for (; !Items->Eof(); Items->Next()) {
    const auto SoftwareID = static_cast<std::int32_t>(Items->FieldAsInteger(1));
    // Caches whether each product exists, so the lookup runs once per distinct SoftwareID rather
    // than once per item.
    auto [Known, New] = Products.try_emplace(SoftwareID, false);
    if (New) Known->second = SoftwareExists(DataBase, SoftwareID);
    // Under a missing product an item waits for the product; under an existing one, for its
    // version.
    const std::int32_t VersionID =
        Known->second ? static_cast<std::int32_t>(Items->FieldAsInteger(2)) : -1;
    Group(SoftwareID, VersionID)
        .Items.push_back(
            {static_cast<std::int32_t>(Items->FieldAsInteger(0)), Items->FieldAsString(3)});
  }
  // Products (VersionID -1) sort before the versions of any product.
  std::vector<TKTOrphanGroup> Result;
  // Pass 0 takes the product groups and pass 1 the version groups, each in map order. So a missing
  // product 3 comes out before a missing version 7 of product 1.
  for (int Pass = 0; Pass < 2; ++Pass) {
    for (auto& [Key, Found] : Groups) {
      if (Found.IsProduct() == (Pass == 0)) Result.push_back(std::move(Found));
    }
  }
  return Result;
}

std::string RecoveredProductName(std::int32_t SoftwareID) {
  return "Recovered product " + std::to_string(SoftwareID);
}

std::string RecoveredVersionName(std::int32_t VersionID) {
  return "Recovered version " + std::to_string(VersionID);
}

void RestoreOrphanOwner(IKDbConnection& DataBase, std::int32_t SoftwareID, std::int32_t VersionID) {
  // The check and the insert share one transaction, so a throw from CheckStillMissing leaves
  // before Commit and nothing is inserted.
  TKDbTransaction Transaction(DataBase);
  CheckStillMissing(DataBase, SoftwareID, VersionID);
  const TDateTime Now = OleDateNow();
  if (VersionID < 0) {
    DataBase.AddParamInt(":ID", SoftwareID);
    DataBase.AddParamText(":N", RecoveredProductName(SoftwareID));
    DataBase.AddParamFloat(":T", Now);
    DataBase.ExecSQL(
        "INSERT INTO software (ID, SoftwareName, CreatedTime, Status, Notes) VALUES "
        "(:ID, :N, :T, 0, '')");
  } else {
    DataBase.AddParamInt(":ID", VersionID);
    DataBase.AddParamInt(":S", SoftwareID);
    DataBase.AddParamText(":N", RecoveredVersionName(VersionID));
    DataBase.AddParamFloat(":T", Now);
    // The recovered name goes into VersionString, VersionName stays empty, and the version's start
    // and end are both the moment of the restore.
    DataBase.ExecSQL(
        "INSERT INTO versions (ID, SoftwareID, VersionNumber, VersionString, VersionName, Status, "
        "StartTime, EndTime) VALUES (:ID, :S, 0, :N, '', 0, :T, :T)");
  }
  Transaction.Commit();
}

TKTRowKey OrphanOwnerRow(std::int32_t SoftwareID, std::int32_t VersionID) {
  return VersionID < 0 ? TKTRowKey{"software", SoftwareID} : TKTRowKey{"versions", VersionID};
}

std::vector<TKTRowKey> OrphanRows(IKDbConnection& DataBase, std::int32_t SoftwareID,
                                  std::int32_t VersionID) {
  std::vector<TKTRowKey> Rows;
  const auto Add = [&](const char* Table, const std::string& SQL) {
    DataBase.AddParamInt(":S", SoftwareID);
    DataBase.AddParamInt(":V", VersionID);
    for (auto IDs = DataBase.GetTable(SQL); !IDs->Eof(); IDs->Next())
      Rows.push_back({Table, IDs->FieldAsInteger(0)});
  };
  if (VersionID < 0) {
    // Items are listed before versions, the same order in which DeleteOrphans deletes them.
    Add("Items", "SELECT ID FROM Items WHERE SoftwareID=:S");
    Add("versions", "SELECT ID FROM versions WHERE SoftwareID=:S");
  } else {
    Add("Items", "SELECT ID FROM Items WHERE SoftwareID=:S and VersionID=:V");
  }
  return Rows;
}

std::int32_t DeleteOrphans(IKDbConnection& DataBase, std::int32_t SoftwareID,
                           std::int32_t VersionID) {
  TKDbTransaction Transaction(DataBase);
  // Unlike a restore, a version group may be deleted even when its ID now belongs to another
  // product's version. Only a missing product, or the version being back under this product, stops
  // the delete.
  if (VersionID < 0) {
    CheckStillMissing(DataBase, SoftwareID, VersionID);
  } else if (!SoftwareExists(DataBase, SoftwareID) ||
             VersionOwner(DataBase, VersionID) == std::to_string(SoftwareID)) {
    throw EKRecover("These items are no longer left behind by version " +
                    std::to_string(VersionID));
  }
  // The number deleted is the rise in the connection's total changes: a product group with 3 items
  // and 2 versions gives 5.
  const std::int64_t ChangesBefore = DataBase.TotalChanges();
  const auto Delete = [&](const std::string& SQL) {
    DataBase.AddParamInt(":S", SoftwareID);
    DataBase.AddParamInt(":V", VersionID);
    DataBase.ExecSQL(SQL);
  };
  if (VersionID < 0) {
    Delete("DELETE FROM Items WHERE SoftwareID=:S");
    Delete("DELETE FROM versions WHERE SoftwareID=:S");
  } else {
    Delete("DELETE FROM Items WHERE SoftwareID=:S and VersionID=:V");
  }
  const auto Deleted = static_cast<std::int32_t>(DataBase.TotalChanges() - ChangesBefore);
  Transaction.Commit();
  return Deleted;
}
