// What pages ask of the window through the command handler: the record dialogs, a new
// software, the backup and the export. Each dialog is made for one call and gone after it.
#pragma once

#include <gtkmm/window.h>

#include <cstdint>
#include <functional>
#include <string>

#include "browser/IOrdwellSchemeHandle.h"
#include "engine/webkit/Chromium.h"
#include "ui/FormDialog.h"

class TKCPageServices final : public IKIOrdwellSchemeHandle {
 public:
  // Browser is sent on to the changed list after an edit; dialogs are centred on Parent;
  // SoftwareAdded runs once a new software is stored. Browser and Parent must outlive this.
  // DataChanged runs after every other change stored through a page or its dialogs.
  // CheckDataBase is the window's check of the database file (see CheckDataBaseFile).
  TKCPageServices(TChromium& Browser, Gtk::Window& Parent, std::function<void()> SoftwareAdded,
                  std::function<void()> DataChanged, std::function<std::string()> CheckDataBase);

  std::int32_t AddVersion(std::int32_t SoftwareID, const TKTVersion& Version) override;
  std::int32_t EditVersion(std::int32_t SoftwareID, std::int32_t VersionID) override;
  std::int32_t EditItem(std::int32_t SoftwareID, std::int32_t VersionID,
                        std::int32_t ItemID) override;
  // The add dialog; on OK the software is stored and SoftwareAdded runs.
  std::int32_t AddSoftware() override;
  // Asks for a file and copies the database to it, asking before it replaces one.
  std::int32_t BackUp() override;
  std::int32_t SynchronizeData() override;
  // Asks for a file and writes the report of SoftwareID to it, replacing an old one.
  void Export(std::int32_t SoftwareID) override;
  // Asks for a .md file and whether to add the items' notes, asks before replacing a file,
  // and writes the release notes of SoftwareID.
  void ReleaseNotes(std::int32_t SoftwareID) override;
  // Runs DataChanged.
  void DataChanged() override { FDataChanged(); }
  // Runs SoftwareAdded: the tree lists the products again.
  void SoftwareListChanged() override { FSoftwareAdded(); }
  std::string CheckDataBaseFile() override { return FCheckDataBase(); }
  // Shows Form until it is cancelled (false) or closed with OK while the database is still
  // the file it was filled from (true). Otherwise the save is refused ("<Refused>: <why>")
  // and the form shows again as it was typed.
  bool ShowUntilSavable(TKwFormDialog& Form, const std::string& Refused);

 private:
  TChromium& FBrowser;
  Gtk::Window& FParent;
  std::function<void()> FSoftwareAdded;
  std::function<void()> FDataChanged;
  std::function<std::string()> FCheckDataBase;
};
