#include "ui/Main.h"

#include <glibmm/main.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/stylecontext.h>

#include <filesystem>
#include <utility>

#include "base/ProgramDir.h"
#include "browser/CommandUrls.h"
#include "browser/OrdwellScheme.h"
#include "browser/ResScheme.h"
#include "data/Store.h"
#include "data/records/IDataAccess.h"
#include "data/search/Search.h"
#include "engine/SchemeRegistration.h"
#include "ui/ErrorDisplay.h"
#include "ui/FormDialog.h"
#include "ui/KeyList.h"
#include "ui/Mnemonic.h"
#include "ui/Pictures.h"
#include "ui/Prompts.h"

namespace {

const char* const MainCss = R"css(
.ordwell-main menubar, .ordwell-main menu, .ordwell-main treeview, .ordwell-main statusbar {
  font-family: Tahoma, "DejaVu Sans", sans-serif;
}
.ordwell-main treeview { font-size: 13px; }
.ordwell-main .struct-panel { border-right: 1px solid @borders; }
.ordwell-main statusbar { min-height: 19px; padding: 0 6px; margin: 0; }
.ordwell-main statusbar * { min-height: 0; padding: 0; margin: 0; }
)css";

}  // namespace

const TKTFormAction* TKwMainForm::FindAction(const std::string& Name) {
  for (const TKTFormAction& Action : Actions()) {
    if (Action.Name == Name) return &Action;
  }
  return nullptr;
}

const std::vector<TKTFormAction>& TKwMainForm::Actions() {
  static const std::vector<TKTFormAction> List{
      {"actNewSoftware", "File", "New &software", "<Control>n",
       &TKwMainForm::actNewSoftwareExecute},
      {"actBackUp", "File", "&Backup", "", &TKwMainForm::actBackUpExecute},
      {"actExport", "File", "&Export", "", &TKwMainForm::actExportExecute},
      {"actReleaseNotes", "File", "Export &release notes...", "",
       &TKwMainForm::actReleaseNotesExecute},
      {"actExportJson", "File", "Export as &JSON...", "", &TKwMainForm::actExportJsonExecute},
      {"actImportJson", "File", "&Import...", "", &TKwMainForm::actImportJsonExecute},
      {"actRestoreBackUp", "File", "Res&tore from backup...", "",
       &TKwMainForm::actRestoreBackUpExecute},
      {"actOpenDataBaseFolder", "File", "Open database &folder...", "",
       &TKwMainForm::actOpenDataBaseFolderExecute},
      {"actUseSharedDataBase", "File", "Use a s&hared database...", "",
       &TKwMainForm::actUseSharedDataBaseExecute},
      {"actUseDataBaseFile", "File", "&Use a database file...", "",
       &TKwMainForm::actUseDataBaseFileExecute},
      {"actExit", "File", "E&xit", "<Control>q", &TKwMainForm::actExitExecute},
      {"actUndo", "Edit", "&Undo", "<Control>z", &TKwMainForm::actUndoExecute},
      {"actRedo", "Edit", "&Redo", "<Control><Shift>z <Control>y", &TKwMainForm::actRedoExecute},
      {"actFind", "Edit", "&Find...", "<Control>f", &TKwMainForm::actFindExecute},
      {"actStartPage", "Tools", "&Start Page", "", &TKwMainForm::actStartPageExecute},
      {"actRecover", "Tools", "&Recover...", "", &TKwMainForm::actRecoverExecute},
      {"actContent", "Help", "&Content", "F1", &TKwMainForm::actContentExecute},
      {"actShortcuts", "Help", "&Keyboard shortcuts", "<Control>question <Control>F1",
       &TKwMainForm::actShortcutsExecute},
      {"actAbout", "Help", "&About", "", &TKwMainForm::actAboutExecute},
      {"actEditSoftware", "StructPopMenu", "&Edit software ", "",
       &TKwMainForm::actEditSoftwareExecute},
      {"actDeleteSoftware", "StructPopMenu", "&Delete software", "",
       &TKwMainForm::actDeleteSoftwareExecute},
      {"actGoBack", "Go", "&Back", "<Alt>Left", &TKwMainForm::actGoBackExecute},
      {"actGoForward", "Go", "&Forward", "<Alt>Right", &TKwMainForm::actGoForwardExecute},
      {"actReload", "Go", "&Reload", "F5", &TKwMainForm::actReloadExecute},
      {"actNewItem", "Items", "&New item", "<Control><Shift>n", &TKwMainForm::actNewItemExecute},
      // In the order of the page's buttons for the chosen items.
      {"actMakeNeed", "Items", "Chosen items to &Need", "<Alt>1", &TKwMainForm::actMakeNeedExecute},
      {"actMakeBug", "Items", "Chosen items to &Bug", "<Alt>2", &TKwMainForm::actMakeBugExecute},
      {"actMakeFixed", "Items", "Chosen items to &Fixed", "<Alt>3",
       &TKwMainForm::actMakeFixedExecute},
      {"actMakeWaiting", "Items", "Chosen items to &Waiting", "<Alt>4",
       &TKwMainForm::actMakeWaitingExecute},
      {"actMakeProcessing", "Items", "Chosen items to &Processing", "<Alt>5",
       &TKwMainForm::actMakeProcessingExecute},
      {"actMakeFinished", "Items", "Chosen items to F&inished", "<Alt>6",
       &TKwMainForm::actMakeFinishedExecute},
  };
  return List;
}

TKwMainForm::TKwMainForm()
    : pnlWindow(Gtk::ORIENTATION_VERTICAL),
      pnlClient(Gtk::ORIENTATION_HORIZONTAL),
      pnlLeft({[this](const std::string& Query, bool TakeKeys) { ShowSearch(Query, TakeKeys); },
               [this] { LeaveSearch(); }, [this] { tvStructClick(); },
               [this] { actDeleteSoftwareExecute(); }},
              pm1),
      edtSearch(pnlLeft.edtSearch),
      tvStruct(pnlLeft.tvStruct),
      pnlMain(Gtk::ORIENTATION_VERTICAL),
      il1(pnlLeft.il1),
      JsExtInterface(std::make_unique<TKCJsExtended>()),
      FTreeStore(pnlLeft.FTreeStore),
      FAccelGroup(Gtk::AccelGroup::create()),
      FPageServices(
          chrmInterface, *this,
          [this](const std::string& Text, const std::string& File) { ShowWritten(Text, File); },
          [this] { return CheckDataBaseFile(); }),
      FStartUp({[this] { LoadFirstPage(); }, [this] { RefreshSoftwareTree(); },
                [this] { SelectStartSoftware(); }, [this] { RefreshOpenCounts(); },
                [this] { RunDailyBackUpWhenIdle(); }, [this] { PrepareSearchWhenIdle(); },
                [this] {
                  FreeTreeNodeData();
                  JsExtInterface.reset();
                }}) {
  InstallErrorDisplay();
  InstallFormStyle();
  auto Provider = Gtk::CssProvider::create();
  Provider->load_from_data(MainCss);
  Gtk::StyleContext::add_provider_for_screen(get_screen(), Provider,
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  get_style_context()->add_class("ordwell-main");
  set_icon(ApplicationIcon());
  add_accel_group(FAccelGroup);
  set_default_size(1100, 760);
  set_size_request(MinFormWidth, MinFormHeight);

  BuildMenus();
  BuildBrowser();
  InstallWindowKeys();
  // The tree's badges and the Edit menu follow every stored change through this one signal.
  FPageServices.SignalDataChanged().connect([this](TKCPageServices::TKTDataChange Change) {
    if (Change == TKCPageServices::TKTDataChange::SoftwareList)
      RefreshSoftwareTree();
    else
      RefreshOpenCounts();
  });
  FPageServices.SignalDataChanged().connect(
      [this](TKCPageServices::TKTDataChange) { UpdateEditMenu(); });

  stat1.set_size_request(-1, 19);
  stat1.set_margin_top(0);
  stat1.set_margin_bottom(0);
  if (Gtk::Widget* Messages = stat1.get_message_area()) {
    Messages->set_margin_top(0);
    Messages->set_margin_bottom(0);
  }
  pnlClient.pack1(pnlLeft, false, false);
  pnlClient.pack2(pnlMain, true, false);
  pnlClient.get_accessible()->set_name("Tree width");
  pnlWindow.pack_start(mm1, Gtk::PACK_SHRINK);
  pnlWindow.pack_start(pnlClient, Gtk::PACK_EXPAND_WIDGET);
  stat1.pack_end(lblDataBase, Gtk::PACK_SHRINK);
  lblDataBase.set_ellipsize(Pango::ELLIPSIZE_START);
  lblDataBase.set_max_width_chars(60);
  pnlWindow.pack_start(stat1, Gtk::PACK_SHRINK);
  add(pnlWindow);
  pnlWindow.show_all();
  ApplyPlacement(ReadWindowPlacement());
  FormCreate();
}

TKwMainForm::~TKwMainForm() {
  DataStore().WatchOthersChanges({});
  FormClose();
  // The view belongs to the browser component, which goes before the panel holding it.
  if (GtkWidget* View = chrmInterface.Widget()) {
    if (gtk_widget_get_parent(View) == GTK_WIDGET(pnlMain.gobj()))
      gtk_container_remove(GTK_CONTAINER(pnlMain.gobj()), View);
  }
}

void TKwMainForm::BuildMenus() {
  auto AddMenu = [this](const std::string& Caption) -> Gtk::Menu& {
    auto* Item = Gtk::manage(new Gtk::MenuItem(MnemonicFromCaption(Caption), true));
    auto* Menu = Gtk::manage(new Gtk::Menu());
    Menu->set_accel_group(FAccelGroup);
    Item->set_submenu(*Menu);
    mm1.append(*Item);
    return *Menu;
  };
  auto AddSeparator = [](Gtk::Menu& Menu) {
    Menu.append(*Gtk::manage(new Gtk::SeparatorMenuItem()));
  };
  Gtk::Menu& File = AddMenu("&File");
  AddActionItem(File, "actNewSoftware");
  AddSeparator(File);
  AddActionItem(File, "actBackUp");
  AddActionItem(File, "actExport");
  AddActionItem(File, "actReleaseNotes");
  AddActionItem(File, "actExportJson");
  AddActionItem(File, "actImportJson");
  AddSeparator(File);
  AddActionItem(File, "actRestoreBackUp");
  AddActionItem(File, "actOpenDataBaseFolder");
  AddActionItem(File, "actUseSharedDataBase");
  AddActionItem(File, "actUseDataBaseFile");
  AddSeparator(File);
  AddActionItem(File, "actExit");
  Gtk::Menu& Edit = AddMenu("&Edit");
  BuildEditMenu(Edit);
  AddSeparator(Edit);
  AddActionItem(Edit, "actFind");
  Gtk::Menu& Tools = AddMenu("&Tools");
  AddActionItem(Tools, "actStartPage");
  AddActionItem(Tools, "actRecover");
  Gtk::Menu& Help = AddMenu("&Help");
  AddActionItem(Help, "actContent");
  AddActionItem(Help, "actShortcuts");
  AddSeparator(Help);
  AddActionItem(Help, "actAbout");

  pm1.set_accel_group(FAccelGroup);
  AddActionItem(pm1, "actNewSoftware");
  AddActionItem(pm1, "actEditSoftware");
  AddActionItem(pm1, "actDeleteSoftware");
  pm1.show_all();
}

Gtk::MenuItem& TKwMainForm::AddActionItem(Gtk::MenuShell& Menu, const std::string& ActionName) {
  const TKTFormAction* Action = FindAction(ActionName);
  auto* Item = Gtk::manage(new Gtk::MenuItem(MnemonicFromCaption(Action->Caption), true));
  Item->set_name(Action->Name);
  auto Execute = Action->Execute;
  Item->signal_activate().connect([this, Execute] { (this->*Execute)(); });
  // The popup menu shows the same keys without claiming them a second time.
  if (&Menu != &pm1) {
    FMenuActions.push_back(Action->Name);
    for (const auto& [Key, Modifiers] : ParseKeys(Action->ShortCut))
      Item->add_accelerator("activate", FAccelGroup, Key, Modifiers, Gtk::ACCEL_VISIBLE);
  }
  Menu.append(*Item);
  return *Item;
}

void TKwMainForm::FormCanResize(int NewWidth, int NewHeight, bool& Resize) {
  Resize = NewWidth >= MinFormWidth && NewHeight >= MinFormHeight;
}

void TKwMainForm::FormCreate() {
  try {
    RegisterSchemeCallback(
        std::string(CommandScheme), std::string(CommandHost), false, false,
        [this](bool SyncMainThread) { return CreateOrdwellScheme(SyncMainThread); });
    RegisterSchemeClass<TKCResScheme>("files", "Res", false, false);
  } catch (const std::exception& Error) {
    // The window opens all the same; its pages just cannot load.
    ShowErrorMessage(Error.what());
  }
  // On a shared database the others' saves show here too.
  DataStore().WatchOthersChanges([this] { OthersChanged(); });
}

void TKwMainForm::OthersChanged() {
  // The tree, its badges and the Edit menu read again; so does the page, unless someone is
  // typing in it: their text stays, and the next load shows the change.
  FPageServices.SoftwareListChanged();
  if (!chrmInterface.EditingText() && !chrmInterface.CurrentUrl().empty()) chrmInterface.Reload();
}

std::shared_ptr<ICefSchemeHandler> TKwMainForm::CreateOrdwellScheme(bool SyncMainThread) {
  return std::make_shared<TKcOrdwellScheme>(&FPageServices, SyncMainThread);
}

void TKwMainForm::on_show() {
  // Before the window is realized and drawn, so that the web process starts on the first page
  // while GTK shows the window.
  FormShow();
  Gtk::ApplicationWindow::on_show();
}

void TKwMainForm::FormShow() {
  // The page is asked for first: the web process starts working on it while the tree fills.
  // Its answer still comes after the tree is filled, as both run on this thread.
  ShowDataBaseInUse();
  FStartUp.Shown();
}

void TKwMainForm::PrepareSearchWhenIdle() {
  Glib::signal_idle().connect_once([] { DataStore().PrepareSearch(); }, Glib::PRIORITY_LOW);
}

void TKwMainForm::ShowSearch(const std::string& Query, bool TakeKeys) {
  // A search typed right after the start would wait here for the index being read or built
  // beside the window, and one after another program's write for every row read again: the
  // window keeps answering and the results come when the index is ready. A program writing
  // all the while would keep it waiting: after a few rounds the search reads them here.
  constexpr int MostRenewals = 3;
  if (FSearchRenewals < MostRenewals && DataStore().PrepareStaleSearch()) ++FSearchRenewals;
  if (DataStore().SearchPreparing()) {
    FWaitingSearch = Query;
    FWaitingSearchTakesKeys = FWaitingSearchTakesKeys || TakeKeys;
    if (!FSearchWait) {
      stat1.push("Preparing the search...", stat1.get_context_id("search"));
      FSearchWait = TGSourceOwner(g_timeout_add(40, &TKwMainForm::ShowWaitingSearch, this));
    }
    return;
  }
  FSearchRenewals = 0;
  // Enter after typing finds the results shown already: no second load.
  const std::string Url = SearchPageUrl(Query);
  const std::string Shown = chrmInterface.CurrentUrl();
  if (!IsSearchPage(Shown)) FPageBeforeSearch = Shown;
  if (Shown != Url) chrmInterface.Load(Url);
  if (TakeKeys) gtk_widget_grab_focus(chrmInterface.Widget());
}

gboolean TKwMainForm::ShowWaitingSearch(gpointer Self) {
  auto& Form = *static_cast<TKwMainForm*>(Self);
  if (DataStore().SearchPreparing()) return G_SOURCE_CONTINUE;
  Form.FSearchWait.Reset();
  // Wherever it lies now: a later message may have come over it.
  Form.stat1.remove_all_messages(Form.stat1.get_context_id("search"));
  const bool TakeKeys = std::exchange(Form.FWaitingSearchTakesKeys, false);
  Form.ShowSearch(std::exchange(Form.FWaitingSearch, {}), TakeKeys);
  return G_SOURCE_REMOVE;
}

bool TKwMainForm::IsSearchPage(const std::string& Url) {
  return Url.starts_with(CommandUrl("Search") + "?");
}

void TKwMainForm::LeaveSearch() {
  if (!IsSearchPage(chrmInterface.CurrentUrl())) return;
  // Only a page that changes nothing is loaded again; the start page otherwise.
  if (IsReopenablePage(FPageBeforeSearch) || FPageBeforeSearch.starts_with("files://"))
    chrmInterface.Load(FPageBeforeSearch);
  else
    LoadStartPage();
}

void TKwMainForm::LoadStartPage() {
  const std::string File = InterfacesDir() + "Index.html";
  std::error_code Ignored;
  if (!std::filesystem::is_regular_file(File, Ignored)) {
    ShowErrorMessage("The start page \"" + File +
                     "\" cannot be found: the Interfaces folder beside the program is missing "
                     "or incomplete");
  }
  chrmInterface.Load("files://Res/Index.html");
}

bool TKwMainForm::on_delete_event(GdkEventAny* Event) {
  // Text typed into a page's form is not stored until it is sent: closing would lose it.
  if (chrmInterface.HoldsTypedText() &&
      !Confirm("A form on the page holds text that has not been added. Close Ordwell and "
               "discard it?",
               ApplicationTitle, "_Keep editing", "_Discard"))
    return true;
  // Before FormClose, which empties the tree.
  SavePlacement();
  FormClose();
  return Gtk::ApplicationWindow::on_delete_event(Event);
}

void TKwMainForm::FormClose() {
  FStartUp.Closed();
}

void TKwMainForm::ShowWritten(const std::string& Text, const std::string& File) {
  stat1.push(Text);
  stat1.set_tooltip_text(File);
}
