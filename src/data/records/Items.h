// The repository of the table Items.
#pragma once

#include <string>

#include "data/records/IDataAccess.h"

class IKDbConnection;

class TKCItems : public IKIItems {
 public:
  TKCItems() = default;

  std::int32_t UpdateItem(std::int32_t ID, const TKTItem& Item) override;
  std::int32_t DeleteItem(std::int32_t ID) override;
  std::int32_t SetItemStatus(std::int32_t ID, TKTStatus Status) override;
  std::int32_t SetItemType(std::int32_t ID, TKTItemType ItemType) override;
  std::int32_t InsertItem(std::int32_t SoftwareID, std::int32_t VersionID,
                          const TKTItem& Item) override;
  std::int32_t GetItemList(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType,
                           TKTItems& Items) override;
  void GetItem(std::int32_t ID, TKTItem& Item) override;
  std::int32_t ExportItems(std::int32_t SoftwareID, std::int32_t VersionID,
                           TKCReportStream* Stream) override;
  std::string LastErrorMessage() const override { return FLastError; }

 private:
  std::string FLastError;
};

// The statements that write item rows, each spelled here only: the repository runs them one
// at a time, the changes of several items (ItemsBulk) inside one transaction.
void WriteItemStatus(IKDbConnection& DataBase, std::int32_t ID, TKTStatus Status);
void WriteItemType(IKDbConnection& DataBase, std::int32_t ID, TKTItemType ItemType);
// Moves the item to another version of its software; an item of another software stays.
void WriteItemVersion(IKDbConnection& DataBase, std::int32_t SoftwareID, std::int32_t ID,
                      std::int32_t VersionID);
void DeleteItemRow(IKDbConnection& DataBase, std::int32_t ID);
// Raises an EKDbException "The software has no version with ID N (it may have been
// deleted): " followed by NotDone ("the item was not added.") unless the version is the
// software's.
void CheckVersionOfSoftware(IKDbConnection& DataBase, std::int32_t SoftwareID,
                            std::int32_t VersionID, const std::string& NotDone);
