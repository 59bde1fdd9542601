// The repository of the table software, and the HTML report of one product.
#pragma once

#include <memory>
#include <string>

#include "data/records/IDataAccess.h"

class TKCSoftware : public IKISoftwares {
 public:
  explicit TKCSoftware(std::shared_ptr<IKIVersions> VersionInterface);

  std::int32_t UpdateSoftware(std::int32_t ID, const TKTSoftware& Software) override;
  std::int32_t GetSoftwareList(TKTSoftwares& Softwares) override;
  std::int32_t DeleteSoftware(std::int32_t ID) override;
  std::int32_t InsertSoftware(const TKTSoftware& Software) override;
  std::string GetSoftwareName(std::int32_t ID) override;
  void GetSoftware(std::int32_t ID, TKTSoftware& Software) override;
  // erDone, erNegativeID, erFileExists (TKTExportResult) or the non-zero result of
  // ExportVersions; any other failure raises and leaves no file behind.
  std::int32_t ExportSoftware(std::int32_t ID, const std::string& FileName) override;

 private:
  // Used only to write the product's versions into the report.
  std::shared_ptr<IKIVersions> FVersion;
};
