#include "data/formats/ReportExport.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/ReplaceFile.h"
#include "data/records/IDataAccess.h"

namespace fs = std::filesystem;

namespace {

std::string SystemReason(int Error) {
  return std::strerror(Error);
}

// Removes the temporary folder of an export.
struct TKTTempFolder {
  fs::path Path;
  ~TKTTempFolder() {
    std::error_code Ec;
    fs::remove_all(Path, Ec);
  }
};

}  // namespace

void ExportSoftwareReport(std::int32_t SoftwareID, const std::string& Target, bool AllowReplace) {
  const fs::path TargetPath(Target);
  CheckTransferTarget(Target, AllowReplace, "report");
  if (SoftwareID < 0) throw EKFileTransfer("The software ID must not be negative");
  if (!GlobalDataAccess) throw EKFileTransfer("No database is open");

  // ExportSoftware refuses an existing file, so the report is written under the target's
  // own name in a private folder beside it, and only a complete report is moved over the
  // target.
  fs::path Folder = TargetPath.parent_path();
  if (Folder.empty()) Folder = ".";
  std::string Template = (Folder / ".ordwell-export-XXXXXX").string();
  if (::mkdtemp(Template.data()) == nullptr)
    throw EKFileTransfer("Cannot write in " + Quoted(Folder) + ": " + SystemReason(errno));
  TKTTempFolder Temp{Template};
  const fs::path Report = fs::path(Template) / TargetPath.filename();

  std::int32_t Code = GlobalDataAccess->GetSoftwares()->ExportSoftware(SoftwareID, Report);
  if (Code == erNegativeID) throw EKFileTransfer("The software ID must not be negative");
  if (Code != erDone)
    throw EKFileTransfer("The report " + Quoted(TargetPath) + " could not be written (code " +
                         std::to_string(Code) + ")");
  try {
    MoveFileOver(Report, Target);
  } catch (const std::runtime_error& Error) {
    throw EKFileTransfer(Error.what());
  }
}
