// The main window: the software tree on the left, the browser with every page of the
// program on the right, the menus and actions, and the services that pages ask for.
#pragma once

#include <gtkmm/accelgroup.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/box.h>
#include <gtkmm/liststore.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/statusbar.h>
#include <gtkmm/treeview.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/webkit/Chromium.h"
#include "engine/Engine.h"
#include "browser/IOrdwellSchemeHandle.h"
#include "data/DataType.h"
#include "script/JsExtended.h"

// The data each tree node holds; only ID is read back.
struct TKTSoftwareNode {
  std::int32_t ID = 0;
  TDateTime CreatedTime = 0.0;
  TKTStatus Status = stWaiting;
};

class TKwMainForm;

// One entry of the window's action list.
struct TKTFormAction {
  std::string Name;
  std::string Category;
  // With "&" before the access key, as the menus show it ("New &software").
  std::string Caption;
  // The designed shortcut ("F1"), or empty.
  std::string ShortCut;
  void (TKwMainForm::*Execute)();
};

class TKwMainForm : public Gtk::ApplicationWindow, public IKIOrdwellSchemeHandle {
 public:
  TKwMainForm();
  ~TKwMainForm() override;

  // Services for pages.
  std::int32_t AddVersion(std::int32_t SoftwareID, const TKTVersion& Version) override;
  std::int32_t EditVersion(std::int32_t SoftwareID, std::int32_t VersionID) override;
  std::int32_t EditItem(std::int32_t SoftwareID, std::int32_t VersionID,
                        std::int32_t ItemID) override;
  std::int32_t AddSoftware() override;
  std::int32_t BackUp() override;
  std::int32_t SynchronizeData() override;
  void Export(std::int32_t SoftwareID) override;

  // The handler of one "client" request, with this window as its services.
  std::shared_ptr<ICefSchemeHandler> CreateOrdwellScheme(bool SyncMainThread);

  // Resize is true exactly when the new size is at least 800 x 600.
  static void FormCanResize(int NewWidth, int NewHeight, bool& Resize);
  static constexpr int MinFormWidth = 800;
  static constexpr int MinFormHeight = 600;

  // Loads "files://Res/Index.html"; when the file is not in the Interfaces folder, says so
  // in the error box first (the view would otherwise stay blank without a word).
  void LoadStartPage();
  void RefreshSoftwareTree();
  void LoadSoftwareTree(const TKTSoftwares& Softwares);
  void FreeTreeNodeData();
  static std::unique_ptr<TKTSoftwareNode> NewSoftwareNode(const TKTSoftware& Software);

  // Handlers.
  void FormCreate();
  void FormShow();
  void FormClose();
  void tvStructClick();
  void actNewSoftwareExecute();
  void actBackUpExecute();
  void actExportExecute();
  void actExitExecute();
  void actStartPageExecute();
  void actContentExecute();
  void actAboutExecute();
  void actEditSoftwareExecute();
  void actDeleteSoftwareExecute();
  TCefRetval chrmInterfaceBeforeMenu();
  TCefRetval chrmInterfaceJsAlert(const std::string& Message);
  TCefRetval chrmInterfaceJsConfirm(const std::string& Message, bool& Confirmed);
  TCefRetval chrmInterfaceConsoleMessage(const std::string& Message, const std::string& Source,
                                         int Line);

  // The selected node when there is one (the tree has no child nodes), else null.
  const TKTSoftwareNode* SelectedSoftwareNode() const;
  // The text of the selected node, empty without one.
  std::string SelectedSoftwareName() const;
  // The action list, in design order.
  static const std::vector<TKTFormAction>& Actions();

  // Components.
  Gtk::Box pnlWindow;
  Gtk::MenuBar mm1;
  Gtk::Box pnlClient;
  Gtk::Box pnlLeft;
  Gtk::ScrolledWindow scrStruct;
  Gtk::TreeView tvStruct;
  Gtk::Box pnlMain;
  TChromium chrmInterface;
  Gtk::Statusbar stat1;
  Gtk::Menu pm1;
  Glib::RefPtr<Gdk::Pixbuf> il1;
  std::unique_ptr<TKCJsExtended> JsExtInterface;

  struct TKTTreeColumns : Gtk::TreeModelColumnRecord {
    TKTTreeColumns() {
      add(Picture);
      add(Text);
      add(Data);
    }
    Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>> Picture;
    Gtk::TreeModelColumn<Glib::ustring> Text;
    Gtk::TreeModelColumn<void*> Data;
  };
  const TKTTreeColumns FColumns;
  Glib::RefPtr<Gtk::ListStore> FTreeStore;

 protected:
  void on_show() override;
  bool on_delete_event(GdkEventAny* Event) override;

 private:
  void BuildTree();
  void BuildMenus();
  void BuildBrowser();
  Gtk::MenuItem& AddActionItem(Gtk::MenuShell& Menu, const std::string& ActionName);
  bool tvStructButtonPress(GdkEventButton* Event);
  bool tvStructButtonRelease(GdkEventButton* Event);
  bool tvStructKeyPress(GdkEventKey* Event);
  // Write one file through Transfer; a failure is shown with its reason.
  void ReportFailure(const std::string& What, const std::exception& Error);

  Glib::RefPtr<Gtk::AccelGroup> FAccelGroup;
  // The nodes' data, one per node in node order.
  std::vector<std::unique_ptr<TKTSoftwareNode>> FNodeData;
  bool FShown = false;
  bool FClosed = false;
};
