// The repository of the table versions.
#pragma once

#include <memory>
#include <string>

#include "data/records/IDataAccess.h"

// Write methods return 0 or a non-zero code and leave the failure's message for LastErrorMessage;
// reads and the export raise instead.
class TKCVersions : public IKIVersions {
 public:
  explicit TKCVersions(std::shared_ptr<IKIItems> ItemInterface);

  std::int32_t UpdateVersion(std::int32_t ID, const TKTVersion& Version) override;
  std::int32_t DeleteVersion(std::int32_t ID) override;
  std::int32_t InsertVersion(std::int32_t SoftwareID, const TKTVersion& Version) override;
  std::int32_t GetVersionList(std::int32_t SoftwareID, TKTVersions& Versions) override;
  std::string GetVersionName(std::int32_t SoftwareID, std::int32_t VersionID) override;
  void GetVersion(std::int32_t ID, TKTVersion& Version) override;
  std::int32_t ExportVersions(std::int32_t SoftwareID, TKCReportStream* Stream) override;
  std::string LastErrorMessage() const override { return FLastError; }

 private:
  // Used only to write each version's items into the report.
  std::shared_ptr<IKIItems> FItems;
  // The message of the last failed write, cleared by each successful write; reads leave it
  // unchanged.
  std::string FLastError;
};
