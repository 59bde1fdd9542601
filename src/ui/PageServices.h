// What pages ask of the window through the command handler: the record dialogs, a new
// software, the backup and the export. Each dialog is made for one call and gone after it.
#pragma once

#include <gtkmm/window.h>
#include <sigc++/signal.h>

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
  // Browser is sent on to the changed list after an edit; dialogs are centred on Parent.
  // Browser and Parent must outlive this. Written tells the window what a job wrote (Text for
  // the status bar, File its path); CheckDataBase is the window's check of the database file
  // (see CheckDataBaseFile).
  TKCPageServices(TChromium& Browser, Gtk::Window& Parent,
                  std::function<void(const std::string& Text, const std::string& File)> Written,
                  std::function<std::string()> CheckDataBase);

  // What a stored change touched: rows only, or the list of products too.
  enum class TKTDataChange { Rows, SoftwareList };
  // Emitted after every change stored in the window: by a page, a dialog, an action of the
  // window, undo and redo, and when another database took the open one's place. What shows the
  // data beside the page (the tree and its badges, the Edit menu) listens here, and only here.
  sigc::signal<void(TKTDataChange)>& SignalDataChanged() { return FDataChanged; }

  std::int32_t AddVersion(std::int32_t SoftwareID, const TKTVersion& Version) override;
  std::int32_t EditVersion(std::int32_t SoftwareID, std::int32_t VersionID) override;
  std::int32_t EditItem(std::int32_t SoftwareID, std::int32_t VersionID,
                        std::int32_t ItemID) override;
  // The add dialog; on OK the software is stored and the list of products has changed.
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
  void DataChanged() override { FDataChanged.emit(TKTDataChange::Rows); }
  void SoftwareListChanged() override { FDataChanged.emit(TKTDataChange::SoftwareList); }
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
  sigc::signal<void(TKTDataChange)> FDataChanged;
  std::unique_ptr<TKwHelpWindow> FHelpWindow;
  std::function<void(const std::string& Text, const std::string& File)> FWritten;
  TKCUndoBarNote FUndoBarNote;
  TKCPageRest FPageRest;
  std::function<std::string()> FCheckDataBase;
};
