// What pages ask of the window through the command handler: the record dialogs, a new
// software, the backup and the export. Each dialog is made for one call and gone after it.
#pragma once

#include <gtkmm/window.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "browser/IOrdwellSchemeHandle.h"
#include "browser/PageRest.h"
#include "browser/UndoBar.h"
#include "engine/webkit/Chromium.h"
#include "ui/FormDialog.h"
#include "ui/HelpWindow.h"

class TKCPageServices final : public IKIOrdwellSchemeHandle {
 public:
  // Browser is sent on to the changed list after an edit; dialogs are centred on Parent;
  // SoftwareAdded runs once a new software is stored. Browser and Parent must outlive this.
  // DataChanged runs after every other change stored through a page or its dialogs.
  // Written tells the window what a job wrote (Text for the status bar, File its path);
  // CheckDataBase is the window's check of the database file (see CheckDataBaseFile).
  TKCPageServices(TChromium& Browser, Gtk::Window& Parent, std::function<void()> SoftwareAdded,
                  std::function<void()> DataChanged,
                  std::function<void(const std::string& Text, const std::string& File)> Written,
                  std::function<std::string()> CheckDataBase);

  std::int32_t AddVersion(std::int32_t SoftwareID, const TKTVersion& Version) override;
  std::int32_t EditVersion(std::int32_t SoftwareID, std::int32_t VersionID) override;
  std::int32_t EditItem(std::int32_t SoftwareID, std::int32_t VersionID,
                        std::int32_t ItemID) override;
  // The add dialog; on OK the software is stored and SoftwareAdded runs.
  std::int32_t AddSoftware() override;
  // Asks for a file and copies the database to it, asking before it replaces one; the
  // database file itself is refused before that question.
  std::int32_t BackUp() override;
  std::int32_t SynchronizeData() override;
  // Asks for a file and writes the report of SoftwareID to it, replacing an old one.
  void Export(std::int32_t SoftwareID) override;
  // Asks for a .md file and, in the same dialog, whether to add the items' notes; asks before
  // replacing a file, and writes the release notes of SoftwareID.
  void ReleaseNotes(std::int32_t SoftwareID) override;
  // Runs DataChanged.
  void DataChanged() override { FDataChanged(); }
  // Runs SoftwareAdded: the tree lists the products again.
  void SoftwareListChanged() override { FSoftwareAdded(); }
  // help.htm in the help window (one, raised again when asked again); false when the file
  // cannot be read.
  bool ShowHelpHere() override;
  TKCUndoBarNote* UndoBarNote() override { return &FUndoBarNote; }
  TKCPageRest* PageRest() override { return &FPageRest; }
  std::string CheckDataBaseFile() override { return FCheckDataBase(); }
  // Whether a dialog's OK may save: the database is still the file it was filled from.
  // Otherwise the error box says "<Refused>: <why>" and the dialog stays open as typed.
  bool SavableNow(const std::string& Refused);

 private:
  TChromium& FBrowser;
  Gtk::Window& FParent;
  std::function<void()> FSoftwareAdded;
  std::function<void()> FDataChanged;
  std::unique_ptr<TKwHelpWindow> FHelpWindow;
  std::function<void(const std::string& Text, const std::string& File)> FWritten;
  TKCUndoBarNote FUndoBarNote;
  TKCPageRest FPageRest;
  std::function<std::string()> FCheckDataBase;
};
