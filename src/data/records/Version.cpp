/*
 * Reads and writes rows of the versions table, and writes one product's versions into a report.
 * Every write runs inside RunWrite, so a failure comes back as a non-zero code with its message
 * kept in FLastError; reads and the export let the connection's errors through. Insert first
 * checks that the owning software exists, binds the owner and the shared version parameters, and
 * checks the new ID afterwards. Export lists the product's versions and, for each one, appends its
 * HTML and then hands its items to the items interface.
 */
#include "data/records/Version.h"

#include <utility>

#include "data/records/ReportHtml.h"
#include "data/records/Repository.h"

namespace {

// Column indexes are resolved once per result set, as for the software table.
struct TVersionColumns {
  explicit TVersionColumns(const TKDbTable& Table)
      : VersionString(Table.ColumnIndex("VersionString")),
        VersionName(Table.ColumnIndex("VersionName")),
        StartTime(Table.ColumnIndex("StartTime")),
        EndTime(Table.ColumnIndex("EndTime")),
        Status(Table.ColumnIndex("Status")),
        VersionNumber(Table.ColumnIndex("VersionNumber")),
        ID(Table.ColumnIndex("ID")) {}

  void Read(const TKDbTable& Table, TKTVersion& Version) const {
    Version.VersionString = Table.FieldAsString(VersionString);
    Version.VersionName = Table.FieldAsString(VersionName);
    Version.StartTime = Table.FieldAsDouble(StartTime);
    Version.EndTime = Table.FieldAsDouble(EndTime);
    Version.Status = ToStatus(Table.FieldAsInteger(Status));
    Version.VersionNumber = ToInt32(Table.FieldAsInteger(VersionNumber));
    Version.ID = ToInt32(Table.FieldAsInteger(ID));
  }

  int VersionString, VersionName, StartTime, EndTime, Status, VersionNumber, ID;
};

// The six values an update and an insert both bind, in the order both add them.
void AddVersionParams(IKDbConnection& DataBase, const TKTVersion& Version) {
  // Insert binds ":SI" before these and update binds ":D" after them; each name must match its
  // statement text.
  DataBase.AddParamInt(":VN", Version.VersionNumber);
  DataBase.AddParamText(":VS", Version.VersionString);
  DataBase.AddParamText(":VNN", Version.VersionName);
  DataBase.AddParamInt(":S", Version.Status);
  DataBase.AddParamFloat(":ST", Version.StartTime);
  DataBase.AddParamFloat(":ET", Version.EndTime);
}

}  // namespace

TKCVersions::TKCVersions(std::shared_ptr<IKIItems> ItemInterface)
    : FItems(std::move(ItemInterface)) {}

std::int32_t TKCVersions::UpdateVersion(std::int32_t ID, const TKTVersion& Version) {
  return RunWrite(FLastError, [&] {
    IKDbConnection& DataBase = RepositoryDataBase();
    AddVersionParams(DataBase, Version);
    // The row to change is bound as ":D", the name the WHERE clause uses.
    DataBase.AddParamInt(":D", ID);
    DataBase.ExecSQL(
        "UPDATE Versions SET VersionNumber=:VN,VersionString=:VS,VersionName=:VNN,Status=:S,"
        "StartTime=:ST,EndTime=:ET WHERE ID=:D;");
  });
}

std::int32_t TKCVersions::DeleteVersion(std::int32_t ID) {
  return RunWrite(FLastError, [&] {
    RepositoryDataBase().ExecSQL(FormatStatement("DELETE FROM Versions WHERE ID=%d", {ID}));
  });
}

std::int32_t TKCVersions::InsertVersion(std::int32_t SoftwareID, const TKTVersion& Version) {
  return RunWrite(FLastError, [&] {
    IKDbConnection& DataBase = RepositoryDataBase();
    // The owner check comes before any parameter of this insert is bound; a missing software
    // raises here, and RunWrite turns that into a failure result.
    CheckSoftwareExists(DataBase, SoftwareID, "version");
    DataBase.AddParamInt(":SI", SoftwareID);
    AddVersionParams(DataBase, Version);
    DataBase.ExecSQL(
        "INSERT INTO "
        "Versions(SoftwareID,VersionNumber,VersionString,VersionName,Status,StartTime,EndTime) "
        "VALUES(:SI,:VN,:VS,:VNN,:S,:ST,:ET);");
    // Inside the lambda, a refused ID also ends as a non-zero result with its message in
    // FLastError.
    CheckInsertedID(DataBase, "Versions");
  });
}

std::int32_t TKCVersions::GetVersionList(std::int32_t SoftwareID, TKTVersions& Versions) {
  std::unique_ptr<TKDbTable> Table = RepositoryDataBase().GetTable(
      FormatStatement("SELECT * FROM Versions WHERE SoftwareID=%d", {SoftwareID}));
  // An empty result returns early; Versions is appended to, not cleared.
  if (Table->Eof()) return 0;
  const TVersionColumns Columns(*Table);
  while (!Table->Eof()) {
    Columns.Read(*Table, Versions.emplace_back());
    Table->Next();
  }
  return 0;
}

std::string TKCVersions::GetVersionName(std::int32_t SoftwareID, std::int32_t VersionID) {
  // The numbers fill the "%d"s in order, so VersionID comes first: GetVersionName(3, 7) runs "...
  // WHERE ID=7 and SoftwareID=3".
  return RepositoryDataBase().GetTableString(FormatStatement(
      "SELECT VersionName FROM Versions WHERE ID=%d and SoftwareID=%d", {VersionID, SoftwareID}));
}

void TKCVersions::GetVersion(std::int32_t ID, TKTVersion& Version) {
  std::unique_ptr<TKDbTable> Table =
      RepositoryDataBase().GetTable(FormatStatement("SELECT * FROM Versions WHERE ID=%d", {ID}));
  TVersionColumns(*Table).Read(*Table, Version);
}

std::int32_t TKCVersions::ExportVersions(std::int32_t SoftwareID, TKCReportStream* Stream) {
  // A null stream is refused before any query runs.
  if (Stream == nullptr) return erNoStream;
  TKTVersions Versions;
  const std::int32_t Result = GetVersionList(SoftwareID, Versions);
  if (Result != 0) return Result;
  // One time format serves every version written in this export.
  const TKCReportTimeFormat TimeFormat;
  for (const TKTVersion& Version : Versions) {
    // The version's HTML goes straight into the stream's buffer, and Written is called before its
    // items are exported, so each version's heading comes ahead of its items.
    AppendVersionHtml(Stream->Buffer(), Version, TimeFormat);
    Stream->Written();
    FItems->ExportItems(SoftwareID, Version.ID, Stream);
  }
  return erDone;
}
