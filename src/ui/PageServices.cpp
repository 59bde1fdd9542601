#include "ui/PageServices.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "browser/CommandUrls.h"
#include "data/BackUpExport.h"
#include "data/IDataAccess.h"
#include "data/ReleaseNotes.h"
#include "ui/AddSoftware.h"
#include "ui/EditItem.h"
#include "ui/EditVersion.h"
#include "ui/ErrorDisplay.h"
#include "ui/Prompts.h"

namespace {

// A failed save is always explained, with the store's reason when it gave one.
std::string StoreMessage(const std::string& Reason, const std::string& What, std::int32_t Code) {
  if (Reason.empty()) return What + " (code " + std::to_string(Code) + ")";
  return What + ": " + Reason;
}

// A file that could not be written is shown with its reason.
void ReportFailure(const std::string& What, const std::exception& Error) {
  ShowErrorMessage(What + ": " + Error.what());
}

// Whether FileName exists, once the user has agreed to replace it; none when not agreed.
std::optional<bool> MayWrite(const std::string& FileName) {
  std::error_code Ec;
  const bool Exists = std::filesystem::exists(std::filesystem::symlink_status(FileName, Ec));
  if (Exists && !Confirm("The file \"" + FileName + "\" already exists. Do you want to replace it?",
                         ApplicationTitle))
    return std::nullopt;
  return Exists;
}

}  // namespace

TKCPageServices::TKCPageServices(TChromium& Browser, Gtk::Window& Parent,
                                 std::function<void()> SoftwareAdded,
                                 std::function<void()> DataChanged,
                                 std::function<std::string()> CheckDataBase)
    : FBrowser(Browser),
      FParent(Parent),
      FSoftwareAdded(std::move(SoftwareAdded)),
      FDataChanged(std::move(DataChanged)),
      FCheckDataBase(std::move(CheckDataBase)) {}

bool TKCPageServices::ShowUntilSavable(TKwFormDialog& Form, const std::string& Refused) {
  while (Form.ShowModal() == mrOk) {
    const std::string Change = FCheckDataBase();
    if (Change.empty()) return true;
    ShowErrorMessage(Refused + ": " + Change);
  }
  return false;
}

std::int32_t TKCPageServices::AddVersion(std::int32_t SoftwareID, const TKTVersion& Version) {
  return GlobalDataAccess->GetVersions()->InsertVersion(SoftwareID, Version);
}

std::int32_t TKCPageServices::EditVersion(std::int32_t SoftwareID, std::int32_t VersionID) {
  auto Versions = GlobalDataAccess->GetVersions();
  TKTVersion Version;
  Versions->GetVersion(VersionID, Version);
  TFrmEditVersion Form(Version);
  Form.CenterOn(FParent);
  if (!ShowUntilSavable(Form, "The version was not saved")) return 0;
  const std::int32_t Code = Versions->UpdateVersion(VersionID, Form.GetVersion());
  if (Code == 0) {
    FDataChanged();
    FBrowser.Load(VersionsPageUrl(SoftwareID));
  } else
    ErrorHook(Code, StoreMessage(Versions->LastErrorMessage(), "The version was not saved", Code));
  return 0;
}

std::int32_t TKCPageServices::EditItem(std::int32_t SoftwareID, std::int32_t VersionID,
                                       std::int32_t ItemID) {
  auto Items = GlobalDataAccess->GetItems();
  TKTItem Item;
  Items->GetItem(ItemID, Item);
  TFrmEditItem Form(Item);
  Form.CenterOn(FParent);
  if (!ShowUntilSavable(Form, "The item was not saved")) return 0;
  const std::int32_t Code = Items->UpdateItem(ItemID, Form.GetItem());
  if (Code == 0) {
    FDataChanged();
    FBrowser.Load(ItemsPageUrl(SoftwareID, VersionID));
  } else
    ErrorHook(Code, StoreMessage(Items->LastErrorMessage(), "The item was not saved", Code));
  return 0;
}

std::int32_t TKCPageServices::AddSoftware() {
  TKTSoftware Software;
  TfrmSoftwareAction Form(Software, acAdd);
  Form.CenterOn(FParent);
  if (!ShowUntilSavable(Form, "The software was not saved")) return 0;
  GlobalDataAccess->GetSoftwares()->InsertSoftware(Form.ToGetSoftware());
  FSoftwareAdded();
  return 0;
}

std::int32_t TKCPageServices::BackUp() {
  const auto FileName = ShowSaveDialog(
      {"Select a Path to Back up", "OrdwellDataBackup.obk", "Ordwell Backup file", "*.obk", "obk"});
  if (!FileName) return 0;
  const std::optional<bool> Exists = MayWrite(*FileName);
  if (!Exists) return 0;
  try {
    BackUpDataBase(*FileName, *Exists);
  } catch (const std::exception& Error) {
    ReportFailure("The backup was not saved", Error);
    return 0;
  }
  ShowMessage("Save Successfully!");
  return 0;
}

std::int32_t TKCPageServices::SynchronizeData() {
  return 0;
}

void TKCPageServices::Export(std::int32_t SoftwareID) {
  const auto FileName =
      ShowSaveDialog({"Save File", "export.html", "HMTL file", "*.html", ".html"});
  if (!FileName) return;
  try {
    // An existing file is replaced, but only by a complete report.
    ExportSoftwareReport(SoftwareID, *FileName, true);
  } catch (const std::exception& Error) {
    ReportFailure("The report was not exported", Error);
  }
}

void TKCPageServices::ReleaseNotes(std::int32_t SoftwareID) {
  const auto FileName =
      ShowSaveDialog({"Export Release Notes", "CHANGELOG.md", "Markdown file", "*.md", "md"});
  if (!FileName) return;
  const std::optional<bool> Exists = MayWrite(*FileName);
  if (!Exists) return;
  const bool WithNotes = Confirm("Add the notes of each item under its line?", ApplicationTitle);
  try {
    ExportReleaseNotes(SoftwareID, *FileName, *Exists, WithNotes);
  } catch (const std::exception& Error) {
    ReportFailure("The release notes were not exported", Error);
  }
}
