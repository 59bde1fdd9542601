// The repository interfaces and the data-access aggregate. Objects are reference counted
// (std::shared_ptr) and reached only through these interfaces.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/records/DataType.h"
#include "data/records/ReportStream.h"

// The results of the report's export operations (ExportSoftware, ExportVersions,
// ExportItems). Their values are fixed; ExportSoftware also passes on any other non-zero
// result of ExportVersions.
enum TKTExportResult : std::int32_t {
  erDone = 0,
  erNegativeID = 1,  // ExportSoftware: nothing happens for a negative product ID
  erFileExists = 3,  // ExportSoftware: a file of that name exists and is left as it is
  erNoStream = 4,    // ExportVersions, ExportItems: no stream to write to
};

class TKCUndoHistory;

class IKIItems {
 public:
  virtual ~IKIItems() = default;
  // Writes catch their error and return non-zero; LastErrorMessage then tells why.
  virtual std::int32_t UpdateItem(std::int32_t ID, const TKTItem& Item) = 0;
  virtual std::int32_t DeleteItem(std::int32_t ID) = 0;
  virtual std::int32_t SetItemStatus(std::int32_t ID, TKTStatus Status) = 0;
  virtual std::int32_t SetItemType(std::int32_t ID, TKTItemType ItemType) = 0;
  virtual std::int32_t InsertItem(std::int32_t SoftwareID, std::int32_t VersionID,
                                  const TKTItem& Item) = 0;
  virtual std::int32_t GetItemList(std::int32_t SoftwareID, std::int32_t VersionID,
                                   TKTItemType ItemType, TKTItems& Items) = 0;
  virtual void GetItem(std::int32_t ID, TKTItem& Item) = 0;
  virtual std::int32_t ExportItems(std::int32_t SoftwareID, std::int32_t VersionID,
                                   TKCReportStream* Stream) = 0;
  // Message of the last failed write; empty after a successful one.
  virtual std::string LastErrorMessage() const = 0;
};

class IKIVersions {
 public:
  virtual ~IKIVersions() = default;
  virtual std::int32_t UpdateVersion(std::int32_t ID, const TKTVersion& Version) = 0;
  virtual std::int32_t DeleteVersion(std::int32_t ID) = 0;
  virtual std::int32_t InsertVersion(std::int32_t SoftwareID, const TKTVersion& Version) = 0;
  virtual std::int32_t GetVersionList(std::int32_t SoftwareID, TKTVersions& Versions) = 0;
  virtual std::string GetVersionName(std::int32_t SoftwareID, std::int32_t VersionID) = 0;
  virtual void GetVersion(std::int32_t ID, TKTVersion& Version) = 0;
  virtual std::int32_t ExportVersions(std::int32_t SoftwareID, TKCReportStream* Stream) = 0;
  virtual std::string LastErrorMessage() const = 0;
};

class IKISoftwares {
 public:
  virtual ~IKISoftwares() = default;
  virtual std::int32_t UpdateSoftware(std::int32_t ID, const TKTSoftware& Software) = 0;
  virtual std::int32_t GetSoftwareList(TKTSoftwares& Softwares) = 0;
  virtual std::int32_t DeleteSoftware(std::int32_t ID) = 0;
  virtual std::int32_t InsertSoftware(const TKTSoftware& Software) = 0;
  virtual std::string GetSoftwareName(std::int32_t ID) = 0;
  virtual void GetSoftware(std::int32_t ID, TKTSoftware& Software) = 0;
  virtual std::int32_t ExportSoftware(std::int32_t ID, const std::string& FileName) = 0;
};

class TKCSearch;

class IKIDataAccess {
 public:
  virtual ~IKIDataAccess() = default;
  virtual std::shared_ptr<IKIItems> GetItems() = 0;
  virtual std::shared_ptr<IKIVersions> GetVersions() = 0;
  virtual std::shared_ptr<IKISoftwares> GetSoftwares() = 0;
  // The history of the changes made through this object, for undo; null when it keeps none.
  virtual TKCUndoHistory* History() { return nullptr; }
  // The search index over the open database, kept between searches.
  virtual std::shared_ptr<TKCSearch> GetSearch() = 0;
};

// The one process-wide data-access object: filled by the entry after the database is
// open, cleared at exit.
extern std::shared_ptr<IKIDataAccess> GlobalDataAccess;
