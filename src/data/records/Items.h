// The repository of the table Items.
#pragma once

#include <string>

#include "data/records/IDataAccess.h"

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
