/*
 * Serves the calls that pages make through the scheme handle. The edit dialogs load a row through
 * a TKCEditGuard, refuse OK while the database file has been replaced, and after OK emit
 * FDataChanged and load the matching list page into FBrowser. The file jobs ask for a name with
 * ShowSaveDialog, confirm any replacement through MayWrite, show failures with ReportFailure, and
 * pass what they wrote to FWritten. The help window is made on first demand and kept.
 */
#include "ui/PageServices.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "base/DroppedError.h"
#include "base/ProgramDir.h"
#include "browser/CommandUrls.h"
#include "data/Store.h"
#include "ui/AddSoftware.h"
#include "ui/EditGuard.h"
#include "ui/EditItem.h"
#include "ui/EditVersion.h"
#include "ui/ErrorDisplay.h"
#include "ui/Prompts.h"

namespace {

// A file that could not be written is shown with its reason.
void ReportFailure(const std::string& What, const std::exception& Error) {
  ShowErrorMessage(What + ": " + Error.what());
}

// Whether FileName exists, once the user has agreed to replace it; none when not agreed.
std::optional<bool> MayWrite(const std::string& FileName) {
  std::error_code Ec;
  // symlink_status makes a dangling link count as existing; with the error code, a path whose
  // status cannot be read counts as absent and is written without a question.
  const bool Exists = std::filesystem::exists(std::filesystem::symlink_status(FileName, Ec));
  if (Exists && !Confirm("The file \"" + FileName + "\" already exists. Do you want to replace it?",
                         ApplicationTitle))
    return std::nullopt;
  // The writer gets this flag to know that it replaces a file.
  return Exists;
}

}  // namespace

TKCPageServices::TKCPageServices(
    TChromium& Browser, Gtk::Window& Parent,
    std::function<void(const std::string&, const std::string&)> Written,
    std::function<std::string()> CheckDataBase)
    : FBrowser(Browser),
      FParent(Parent),
      FWritten(std::move(Written)),
      FCheckDataBase(std::move(CheckDataBase)) {}

bool TKCPageServices::SavableNow(const std::string& Refused) {
  const std::string Change = FCheckDataBase();
  // The check returns an empty string while the open database is still the file the dialog was
  // filled from.
  if (Change.empty()) return true;
  ShowErrorMessage(Refused + ": " + Change);
  return false;
}

std::int32_t TKCPageServices::AddVersion(std::int32_t SoftwareID, const TKTVersion& Version) {
  return DataStore().Versions()->InsertVersion(SoftwareID, Version);
}

std::int32_t TKCPageServices::EditVersion(std::int32_t SoftwareID, std::int32_t VersionID) {
  auto Versions = DataStore().Versions();
  TKTVersion Version;
  // Declared before Form, the guard outlives it, which Form.OnSave needs because it captures Guard
  // by reference.
  TKCEditGuard Guard({"Versions", VersionID}, [&] { Versions->GetVersion(VersionID, Version); });
  TFrmEditVersion Form(Version);
  Form.OnSave = [&] {
    // The && stops at a replaced database, so Guard.Save is never tried then; Save gets the
    // update, its error text, the refusal and a reload of the form from Version.
    return SavableNow("The version was not saved") &&
           Guard.Save([&] { return Versions->UpdateVersion(VersionID, Form.GetVersion()); },
                      [&] { return Versions->LastErrorMessage(); }, "The version was not saved",
                      [&] { Form.Reload(Version); });
  };
  Form.CenterOn(FParent);
  // Cancel emits nothing and loads no page; every path returns 0.
  if (Form.ShowModal() != mrOk) return 0;
  // Rows is emitted before the versions page of SoftwareID loads again.
  DataChanged();
  FBrowser.Load(VersionsPageUrl(SoftwareID));
  return 0;
}

std::int32_t TKCPageServices::EditItem(std::int32_t SoftwareID, std::int32_t VersionID,
                                       std::int32_t ItemID) {
  auto Items = DataStore().Items();
  TKTItem Item;
  TKCEditGuard Guard({"Items", ItemID}, [&] { Items->GetItem(ItemID, Item); });
  TFrmEditItem Form(Item);
  Form.OnSave = [&] {
    return SavableNow("The item was not saved") &&
           Guard.Save([&] { return Items->UpdateItem(ItemID, Form.GetItem()); },
                      [&] { return Items->LastErrorMessage(); }, "The item was not saved",
                      [&] { Form.Reload(Item); });
  };
  Form.CenterOn(FParent);
  if (Form.ShowModal() != mrOk) return 0;
  // Rows is emitted before the items page of SoftwareID and VersionID loads again.
  DataChanged();
  FBrowser.Load(ItemsPageUrl(SoftwareID, VersionID));
  return 0;
}

std::int32_t TKCPageServices::AddSoftware() {
  TKTSoftware Software;
  TfrmSoftwareAction Form(Software, acAdd);
  // OK only checks the database here; the software is stored after the dialog closes with OK, and
  // SoftwareList is then emitted.
  Form.OnSave = [&] { return SavableNow("The software was not saved"); };
  Form.CenterOn(FParent);
  if (Form.ShowModal() != mrOk) return 0;
  DataStore().Softwares()->InsertSoftware(Form.ToGetSoftware());
  SoftwareListChanged();
  return 0;
}

std::int32_t TKCPageServices::BackUp() {
  // ShowSaveDialog adds "obk" to a chosen name without an extension.
  const auto FileName = ShowSaveDialog(
      {"Select a Path to Back up", "OrdwellDataBackup.obk", "Ordwell Backup file", "*.obk", "obk"});
  if (!FileName) return 0;
  try {
    // A target that can never take the backup (the database itself) is refused before the
    // question whether to replace it.
    CheckTransferTarget(*FileName, true, "backup");
  } catch (const std::exception& Error) {
    ReportFailure("The backup was not saved", Error);
    return 0;
  }
  // Asked only after the target passed CheckTransferTarget; a refusal returns without writing.
  const std::optional<bool> Exists = MayWrite(*FileName);
  if (!Exists) return 0;
  try {
    DataStore().BackUp(*FileName, *Exists);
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
    DataStore().ExportReport(SoftwareID, *FileName, true);
  } catch (const std::exception& Error) {
    ReportFailure("The report was not exported", Error);
    return;
  }
  // Text goes to the status bar and the path as File.
  FWritten("The report was written to \"" + *FileName + "\".", *FileName);
}

void TKCPageServices::ReleaseNotes(std::int32_t SoftwareID) {
  // The notes are chosen in the dialog itself: cancelling it writes nothing.
  bool WithNotes = false;
  TKTSaveDialogRequest Request("Export Release Notes", "CHANGELOG.md", "Markdown file", "*.md",
                               "md");
  // The check button is built with mnemonics, so "_" marks "n" as its access key.
  Request.Choice = "Add the _notes of each item under its line";
  // The dialog writes WithNotes only when accepted, so a cancel leaves it false.
  Request.Chosen = &WithNotes;
  const auto FileName = ShowSaveDialog(Request);
  if (!FileName) return;
  const std::optional<bool> Exists = MayWrite(*FileName);
  if (!Exists) return;
  try {
    DataStore().ExportReleaseNotes(SoftwareID, *FileName, *Exists, WithNotes);
  } catch (const std::exception& Error) {
    ReportFailure("The release notes were not exported", Error);
    return;
  }
  FWritten("The release notes were written to \"" + *FileName + "\".", *FileName);
}

bool TKCPageServices::ShowHelpHere() {
  // The window is made once; later calls only raise it. When making it throws, FHelpWindow stays
  // empty and the next call tries again.
  if (!FHelpWindow) {
    try {
      FHelpWindow = std::make_unique<TKwHelpWindow>(ProgramDir() + "help.htm");
    } catch (const std::exception& Error) {
      // The caller says that the help was not opened, and why the desktop could not.
      NoteDropped("The help window could not be made", Error);
      return false;
    }
  }
  FHelpWindow->present();
  return true;
}
