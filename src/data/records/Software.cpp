/*
 * Reads and writes rows of the software table through the shared connection, and writes one
 * product's HTML report. A private column map resolves each column's index once per result set and
 * copies the current row into a TKTSoftware, while a shared binder adds the four named parameters
 * that both update and insert use. Each write binds its parameters on the connection, executes,
 * and then clears them; insert also checks the new ID before clearing. Export reads the product,
 * then writes head, product, versions and foot into a report stream over a replace file, which
 * takes FileName's place only at the end.
 */
#include "data/records/Software.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "base/ReplaceFile.h"
#include "data/records/ReportHtml.h"
#include "data/records/Repository.h"

namespace {

// Indexes are looked up by name once, so reading each row does no name lookup; they fit only
// results with the same columns as the table they came from.
struct TSoftwareColumns {
  explicit TSoftwareColumns(const TKDbTable& Table)
      : SoftwareName(Table.ColumnIndex("SoftwareName")),
        Notes(Table.ColumnIndex("Notes")),
        CreatedTime(Table.ColumnIndex("CreatedTime")),
        Status(Table.ColumnIndex("Status")),
        ID(Table.ColumnIndex("ID")) {}

  void Read(const TKDbTable& Table, TKTSoftware& Software) const {
    Software.SoftwareName = Table.FieldAsString(SoftwareName);
    Software.Notes = Table.FieldAsString(Notes);
    Software.CreatedTime = Table.FieldAsDouble(CreatedTime);
    Software.Status = ToStatus(Table.FieldAsInteger(Status));
    Software.ID = ToInt32(Table.FieldAsInteger(ID));
  }

  // Column indexes into the result, in the order the constructor resolves them.
  int SoftwareName, Notes, CreatedTime, Status, ID;
};

// The four values an update and an insert both bind, in the order both add them.
void AddSoftwareParams(IKDbConnection& DataBase, const TKTSoftware& Software) {
  DataBase.AddParamText(":SName", Software.SoftwareName);
  DataBase.AddParamFloat(":T", Software.CreatedTime);
  DataBase.AddParamInt(":S", Software.Status);
  DataBase.AddParamText(":N", Software.Notes);
}

}  // namespace

TKCSoftware::TKCSoftware(std::shared_ptr<IKIVersions> VersionInterface)
    : FVersion(std::move(VersionInterface)) {}

std::int32_t TKCSoftware::UpdateSoftware(std::int32_t ID, const TKTSoftware& Software) {
  IKDbConnection& DataBase = RepositoryDataBase();
  AddSoftwareParams(DataBase, Software);
  DataBase.AddParamInt(":ID", ID);
  // The five named parameters bound just before this must match the names in the statement text.
  DataBase.ExecSQL(
      "Update SOFTWARE SET SoftwareName=:SName,CreatedTime=:T,Status=:S,Notes=:N WHERE ID=:ID");
  DataBase.ParamsClear();
  return 0;
}

std::int32_t TKCSoftware::GetSoftwareList(TKTSoftwares& Softwares) {
  std::unique_ptr<TKDbTable> Table = RepositoryDataBase().GetTable("SELECT * FROM software");
  // An empty result returns before the column map is built; Softwares is appended to and never
  // cleared, so entries already in it stay ahead of the new ones.
  if (Table->Eof()) return 0;
  const TSoftwareColumns Columns(*Table);
  while (!Table->Eof()) {
    Columns.Read(*Table, Softwares.emplace_back());
    Table->Next();
  }
  return 0;
}

std::int32_t TKCSoftware::DeleteSoftware(std::int32_t ID) {
  // The ID is written into the statement text in decimal, so no parameter is bound and none needs
  // clearing.
  RepositoryDataBase().ExecSQL(FormatStatement("DELETE FROM SOFTWARE WHERE ID=%d;", {ID}));
  return 0;
}

std::int32_t TKCSoftware::InsertSoftware(const TKTSoftware& Software) {
  IKDbConnection& DataBase = RepositoryDataBase();
  AddSoftwareParams(DataBase, Software);
  DataBase.ExecSQL(
      "INSERT INTO SOFTWARE(SoftwareName,CreatedTime,Status,Notes) VALUES(:SName,:T,:S,:N);");
  // Runs directly after the INSERT it checks, so the new row's ID is the one examined.
  CheckInsertedID(DataBase, "SOFTWARE");
  DataBase.ParamsClear();
  return 0;
}

std::string TKCSoftware::GetSoftwareName(std::int32_t ID) {
  return RepositoryDataBase().GetTableString(
      FormatStatement("SELECT SoftwareName FROM Software WHERE ID=%d", {ID}));
}

void TKCSoftware::GetSoftware(std::int32_t ID, TKTSoftware& Software) {
  std::unique_ptr<TKDbTable> Table =
      RepositoryDataBase().GetTable(FormatStatement("SELECT * FROM software WHERE ID=%d", {ID}));
  // Only the current, first row of the result is read, so ID is expected to name one row.
  TSoftwareColumns(*Table).Read(*Table, Software);
}

std::int32_t TKCSoftware::ExportSoftware(std::int32_t ID, const std::string& FileName) {
  // A negative ID is refused before the file system or the database is touched.
  if (ID < 0) return erNegativeID;
  std::error_code Ignored;
  const std::filesystem::path Target(FileName);
  // Only an existing non-directory at FileName is refused; a directory passes this test, and a
  // failed check counts as absent because its error code is ignored.
  if (std::filesystem::exists(Target, Ignored) && !std::filesystem::is_directory(Target, Ignored)) {
    return erFileExists;
  }
  TKTSoftware Software;
  GetSoftware(ID, Software);
  TKCReplaceFile File(FileName, "The report file");
  TKCReportStream Stream(File);
  Stream.WriteTextToStream(ReportHead(Software.SoftwareName));
  Stream.WriteTextToStream(SoftwareToHtml(Software));
  // The versions' result does not stop the report: the foot is still written and the file
  // committed, and this value becomes the return value.
  const std::int32_t Result = FVersion->ExportVersions(ID, &Stream);
  Stream.WriteTextToStream(ReportFoot(FormatReportTime(OleDateNow())));
  // Flushing first means the stream's buffered text is in the temporary file before it takes
  // FileName's place.
  Stream.Flush();
  File.Commit();
  return Result;
}
