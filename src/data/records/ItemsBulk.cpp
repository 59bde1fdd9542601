/*
 * Applies one change to many items in a single transaction, reusing the single-row statements of
 * Items.cpp. Each function opens a TKDbTransaction on the repository connection and runs the
 * statement for each ID in the order given. It commits only after the last statement, so a throw
 * from any of them leaves the transaction uncommitted and RunWrite turns the throw into a code
 * with its message in Error. An empty ID list commits an empty transaction.
 */
#include "data/records/ItemsBulk.h"

#include "data/records/Items.h"
#include "data/records/Repository.h"

namespace {

// Runs Write for each item inside one transaction.
template <typename TWrite>
std::int32_t RunForEach(const TKTItemIDs& ItemIDs, std::string& Error, TWrite&& Write) {
  return RunWrite(Error, [&] {
    IKDbConnection& DataBase = RepositoryDataBase();
    TKDbTransaction Transaction(DataBase);
    for (const std::int32_t ID : ItemIDs) Write(DataBase, ID);
    Transaction.Commit();
  });
}

}  // namespace

std::int32_t MoveItems(std::int32_t SoftwareID, const TKTItemIDs& ItemIDs, std::int32_t ToVersionID,
                       std::string& Error) {
  return RunWrite(Error, [&] {
    IKDbConnection& DataBase = RepositoryDataBase();
    TKDbTransaction Transaction(DataBase);
    // The version is checked inside the transaction and before any row moves, so a refused version
    // moves no item.
    CheckVersionOfSoftware(DataBase, SoftwareID, ToVersionID, "the items were not moved.");
    for (const std::int32_t ID : ItemIDs) WriteItemVersion(DataBase, SoftwareID, ID, ToVersionID);
    Transaction.Commit();
  });
}

std::int32_t SetItemsType(const TKTItemIDs& ItemIDs, TKTItemType ItemType, std::string& Error) {
  return RunForEach(ItemIDs, Error, [ItemType](IKDbConnection& DataBase, std::int32_t ID) {
    WriteItemType(DataBase, ID, ItemType);
  });
}

std::int32_t SetItemsStatus(const TKTItemIDs& ItemIDs, TKTStatus Status, std::string& Error) {
  return RunForEach(ItemIDs, Error, [Status](IKDbConnection& DataBase, std::int32_t ID) {
    WriteItemStatus(DataBase, ID, Status);
  });
}

std::int32_t DeleteItems(const TKTItemIDs& ItemIDs, std::string& Error) {
  // DeleteItemRow already takes the (connection, ID) arguments that Write is called with, so it is
  // passed as a function.
  return RunForEach(ItemIDs, Error, &DeleteItemRow);
}
