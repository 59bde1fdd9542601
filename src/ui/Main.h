// The main window: the software panel (search field and tree) on the left, the browser with
// every page of the program on the right, and the menus and actions. It composes the panel,
// the services that pages ask for (whose data-changed signal the tree and the Edit menu hear)
// and the start-up sequence; their names stay reachable here as forwards.
#pragma once

#include <gtkmm/accelgroup.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/box.h>
#include <gtkmm/gesturemultipress.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubar.h>
#include <gtkmm/paned.h>
#include <gtkmm/statusbar.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/GLibPtr.h"
#include "data/records/DataType.h"
#include "engine/Engine.h"
#include "engine/webkit/Chromium.h"
#include "script/JsExtended.h"
#include "ui/PageServices.h"
#include "ui/SoftwarePanel.h"
#include "ui/StartUpSequence.h"
#include "ui/WindowPlacement.h"

class TKwMainForm;

// One entry of the window's action list.
struct TKTFormAction {
  std::string Name;
  std::string Category;
  // With "&" before the access key, as the menus show it ("New &software").
  std::string Caption;
  // The action's keys, blank-separated in the accelerators' syntax ("F1", "<Control>q
  // <Control>w"), or empty; a menu shows the first. The keyboard shortcuts window lists them.
  std::string ShortCut;
  void (TKwMainForm::*Execute)();
};

class TKwMainForm : public Gtk::ApplicationWindow {
 public:
  TKwMainForm();
  ~TKwMainForm() override;

  // Services for pages, carried out by FPageServices.
  std::int32_t AddVersion(std::int32_t SoftwareID, const TKTVersion& Version) {
    return FPageServices.AddVersion(SoftwareID, Version);
  }
  std::int32_t EditVersion(std::int32_t SoftwareID, std::int32_t VersionID) {
    return FPageServices.EditVersion(SoftwareID, VersionID);
  }
  std::int32_t EditItem(std::int32_t SoftwareID, std::int32_t VersionID, std::int32_t ItemID) {
    return FPageServices.EditItem(SoftwareID, VersionID, ItemID);
  }
  std::int32_t AddSoftware() { return FPageServices.AddSoftware(); }
  std::int32_t BackUp() { return FPageServices.BackUp(); }
  std::int32_t SynchronizeData() { return FPageServices.SynchronizeData(); }
  void Export(std::int32_t SoftwareID) { FPageServices.Export(SoftwareID); }
  void ReleaseNotes(std::int32_t SoftwareID) { FPageServices.ReleaseNotes(SoftwareID); }

  // The handler of one "client" request, with this window's page services.
  std::shared_ptr<ICefSchemeHandler> CreateOrdwellScheme(bool SyncMainThread);

  // Resize is true exactly when the new size is at least 800 x 600.
  static void FormCanResize(int NewWidth, int NewHeight, bool& Resize);
  static constexpr int MinFormWidth = 800;
  static constexpr int MinFormHeight = 600;

  // Loads "files://Res/Index.html"; when the file is not in the Interfaces folder, says so
  // in the error box first (the view would otherwise stay blank without a word).
  void LoadStartPage();
  void RefreshSoftwareTree();
  // What a job from the menu or a page wrote, in the status bar (File as its tooltip).
  void ShowWritten(const std::string& Text, const std::string& File);
  void LoadSoftwareTree(const TKTSoftwares& Softwares);
  // The open-item badges of the tree's rows, counted again.
  void RefreshOpenCounts();
  // The rows own their nodes: removing them releases the nodes.
  void FreeTreeNodeData() { FTreeStore->clear(); }
  // The services of pages, and their data-changed signal.
  TKCPageServices& PageServices() { return FPageServices; }
  static TKTSoftwareNode NewSoftwareNode(const TKTSoftware& Software) {
    return TKCSoftwareTreeStore::NewSoftwareNode(Software);
  }

  // Handlers.
  void FormCreate();
  void FormShow();
  void FormClose();
  void tvStructClick();
  void actNewSoftwareExecute() { FPageServices.AddSoftware(); }
  void actBackUpExecute() { FPageServices.BackUp(); }
  void actExportExecute();
  void actReleaseNotesExecute();
  void actExportJsonExecute();
  void actImportJsonExecute();
  void actRestoreBackUpExecute();
  void actOpenDataBaseFolderExecute();
  // Asks for a server's address, opens it and stores it as the choice of the next starts;
  // on failure the database in use stays.
  void actUseSharedDataBaseExecute();
  // Goes back to the file of the database folder and clears the stored choice.
  void actUseDataBaseFileExecute();
  // The title and the status bar name the database in use.
  void ShowDataBaseInUse();
  // Another program saved to the shared database in use.
  void OthersChanged();
  void actRecoverExecute();
  // After the database was opened again (a restore, another folder): the tree and the page
  // show the new one.
  void DataBaseReopened();
  // Before each read or write of the window and its pages: whether the database open is
  // still the file at its path. When another program replaced it, it is opened again with a
  // new undo history and the tree shows it; when it is gone, nothing is opened or created.
  // Either way the status bar says so and the answer is the message a write is refused
  // with; "" when nothing changed.
  std::string CheckDataBaseFile();
  // The daily backup, at a quiet moment (the start runs it after the first page); a failure
  // is said once in the status bar.
  // Once the page is up, the search index is taken from the cache (or built) off this
  // thread, so that neither the start nor the first search waits for it.
  void PrepareSearchWhenIdle();
  void RunDailyBackUpWhenIdle();
  void actExitExecute();
  void actStartPageExecute();
  void actContentExecute();
  void actAboutExecute();
  void actEditSoftwareExecute();
  void actDeleteSoftwareExecute();
  // Take back (do again) the last change of the session; the Edit menu names it.
  void actUndoExecute();
  void actRedoExecute();
  // Puts the keyboard in the search field.
  void actFindExecute();
  // The Edit menu's captions and whether its commands can be used, as the history stands.
  void UpdateEditMenu();
  void actGoBackExecute();
  void actGoForwardExecute();
  void actReloadExecute();
  void actShortcutsExecute();
  // The items page's daily commands: its add form, and the type or status of the chosen
  // items, run by the page as its buttons run them (nothing on another page).
  void actNewItemExecute();
  void actMakeNeedExecute() { SetChosenItems(1); }
  void actMakeBugExecute() { SetChosenItems(2); }
  void actMakeFixedExecute() { SetChosenItems(3); }
  void actMakeProcessingExecute() { SetChosenItems(4); }
  void actMakeWaitingExecute() { SetChosenItems(5); }
  void actMakeFinishedExecute() { SetChosenItems(6); }
  // Action is the page's change command number (1 to 6, as the item's own buttons send it).
  void SetChosenItems(int Action);
  TCefRetval chrmInterfaceBeforeMenu();
  TCefRetval chrmInterfaceJsAlert(const std::string& Message);
  TCefRetval chrmInterfaceJsConfirm(const std::string& Message, bool& Confirmed);
  TCefRetval chrmInterfaceConsoleMessage(const std::string& Message, const std::string& Source,
                                         int Line);

  // The selected node when there is one (the tree has no child nodes).
  std::optional<TKTSoftwareNode> SelectedSoftwareNode() const { return pnlLeft.SelectedNode(); }
  // The software whose page is shown (its versions, its items, a command about it), if any.
  std::optional<std::int32_t> ShownSoftwareID() const;
  // Selects the tree's row of the software whose page is shown, or none: the tree's actions
  // (Delete above all) then act on what is on screen.
  void SelectShownSoftware();
  // The same at the end of a load, when the page shows another software than the tree last
  // showed: a row the keyboard moved to meanwhile stays chosen for the same page.
  void FollowShownSoftware();
  // The text of the selected node, empty without one.
  std::string SelectedSoftwareName() const { return pnlLeft.SelectedName(); }
  // The action list, in design order.
  static const std::vector<TKTFormAction>& Actions();
  // The action named Name, or null.
  static const TKTFormAction* FindAction(const std::string& Name);
  // Whether the keyboard is in a text field: an entry or text view of the window, or a field
  // of the page.
  bool KeyboardInTextField();

  // The window's size, maximised state, tree width, selected software and page as they are
  // now, as the next start restores them.
  TKTWindowPlacement CurrentPlacement() const;
  // The name of the tree's row at Path when the tree shows it cut off, else nothing.
  std::optional<Glib::ustring> CutOffName(const Gtk::TreePath& Path) {
    return pnlLeft.CutOffName(Path);
  }

  // Components.
  Gtk::Box pnlWindow;
  Gtk::MenuBar mm1;
  // The tree's pane and the page's, with the handle between them.
  Gtk::Paned pnlClient;
  // The search field and the tree; the names below are its parts.
  TKwSoftwarePanel pnlLeft;
  TKwSearchBar& edtSearch;
  Gtk::TreeView& tvStruct;
  Gtk::Box pnlMain;
  TChromium chrmInterface;
  Gtk::Statusbar stat1;
  // At the status bar's end: the database in use (the file's path or the server's address).
  Gtk::Label lblDataBase;
  Gtk::Menu pm1;
  Glib::RefPtr<Gdk::Pixbuf>& il1;
  std::unique_ptr<TKCJsExtended> JsExtInterface;
  // The rows of tvStruct.
  const Glib::RefPtr<TKCSoftwareTreeStore>& FTreeStore;

 protected:
  void on_show() override;
  bool on_delete_event(GdkEventAny* Event) override;
  bool on_key_press_event(GdkEventKey* Event) override;

 private:
  void BuildMenus();
  void BuildBrowser();
  Gtk::MenuItem& AddActionItem(Gtk::MenuShell& Menu, const std::string& ActionName);
  void BuildEditMenu(Gtk::Menu& Edit);
  void TakeUndoStep(bool Redo);
  // The keys of the actions that have no menu item, and the pointer's back and forward buttons.
  void InstallWindowKeys();
  static gboolean WindowKeyPressed(GtkAccelGroup* Group, GObject* Acceleratable, guint Key,
                                   GdkModifierType Modifiers, gpointer Data);
  void ApplyPlacement(const TKTWindowPlacement& Placement);
  // Stores CurrentPlacement(); a settings file that cannot be written keeps the old one.
  void SavePlacement();
  // The stored page when there is one, else the start page.
  void LoadFirstPage();
  static bool IsSearchPage(const std::string& Url);
  // Escape in the search field: the results give way to the page shown before the search.
  void LeaveSearch();
  // Selects the software that was selected when the window last closed, once the tree is filled.
  void SelectStartSoftware();
  // What the panel's search field asks for.
  void ShowSearch(const std::string& Query, bool TakeKeys);
  // The search asked for while the index was still being prepared, shown once it is ready.
  static gboolean ShowWaitingSearch(gpointer Self);

  Glib::RefPtr<Gtk::AccelGroup> FAccelGroup;
  Gtk::MenuItem* FUndoItem = nullptr;
  Gtk::MenuItem* FRedoItem = nullptr;
  // The actions that a menu item of mm1 carries, with their keys.
  std::vector<std::string> FMenuActions;
  Glib::RefPtr<Gtk::GestureMultiPress> FPointerButtons;
  std::unique_ptr<Gtk::Window> FShortcutsWindow;
  // The size the window has when not maximised, and whether it is.
  int FNormalWidth = 0;
  int FNormalHeight = 0;
  bool FMaximized = false;
  std::optional<std::int32_t> FStartSoftwareID;
  std::string FStartPage;
  // The software whose page the tree last selected (or opened), if any.
  std::optional<std::int32_t> FTreeShows;
  // The page shown when the search field last showed results in its place.
  std::string FPageBeforeSearch;
  // The last search asked for while the index was being prepared, and the wait for it.
  std::string FWaitingSearch;
  bool FWaitingSearchTakesKeys = false;
  TGSourceOwner FSearchWait;
  // How often the waiting search had its index read anew for another program's writes.
  int FSearchRenewals = 0;
  // After chrmInterface, which it drives.
  TKCPageServices FPageServices;
  TKCStartUpSequence FStartUp;
};
