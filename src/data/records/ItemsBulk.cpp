#include "data/records/ItemsBulk.h"

#include "data/records/Repository.h"

namespace {

// Runs Write for each item inside one transaction.
template <typename TWrite>
std::int32_t RunForEach(const TKTItemIDs& ItemIDs, std::string& Error, TWrite&& Write) {
  return RunWrite(Error, [&] {
    TSQLiteDatabase& DataBase = RepositoryDataBase();
    TSQLiteTransaction Transaction(DataBase);
    for (const std::int32_t ID : ItemIDs) Write(DataBase, ID);
    Transaction.Commit();
  });
}

}  // namespace

std::int32_t MoveItems(std::int32_t SoftwareID, const TKTItemIDs& ItemIDs, std::int32_t ToVersionID,
                       std::string& Error) {
  return RunWrite(Error, [&] {
    TSQLiteDatabase& DataBase = RepositoryDataBase();
    TSQLiteTransaction Transaction(DataBase);
    CheckOwnerExists(DataBase,
                     FormatStatement("SELECT COUNT(*) FROM Versions WHERE ID=%d and SoftwareID=%d",
                                     {ToVersionID, SoftwareID}),
                     "The software has no version with ID " + std::to_string(ToVersionID) +
                         " (it may have been deleted): the items were not moved.");
    for (const std::int32_t ID : ItemIDs) {
      DataBase.AddParamInt(":VI", ToVersionID);
      DataBase.AddParamInt(":D", ID);
      DataBase.AddParamInt(":SI", SoftwareID);
      DataBase.ExecSQL("UPDATE Items SET VersionID=:VI WHERE ID=:D and SoftwareID=:SI;");
    }
    Transaction.Commit();
  });
}

std::int32_t SetItemsType(const TKTItemIDs& ItemIDs, TKTItemType ItemType, std::string& Error) {
  return RunForEach(ItemIDs, Error, [ItemType](TSQLiteDatabase& DataBase, std::int32_t ID) {
    DataBase.AddParamInt(":IT", ItemType);
    DataBase.AddParamInt(":D", ID);
    DataBase.ExecSQL("UPDATE Items SET ItemType=:IT WHERE ID=:D;");
  });
}

std::int32_t SetItemsStatus(const TKTItemIDs& ItemIDs, TKTStatus Status, std::string& Error) {
  return RunForEach(ItemIDs, Error, [Status](TSQLiteDatabase& DataBase, std::int32_t ID) {
    DataBase.AddParamInt(":ST", Status);
    DataBase.AddParamInt(":D", ID);
    DataBase.ExecSQL("UPDATE Items SET Status=:ST  WHERE ID=:D;");
  });
}

std::int32_t DeleteItems(const TKTItemIDs& ItemIDs, std::string& Error) {
  return RunForEach(ItemIDs, Error, [](TSQLiteDatabase& DataBase, std::int32_t ID) {
    DataBase.ExecSQL(FormatStatement("DELETE FROM Items WHERE ID=%d", {ID}));
  });
}
