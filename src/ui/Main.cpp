#include "ui/Main.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/stylecontext.h>

#include <filesystem>

#include "base/ProgramDir.h"
#include "browser/CommandUrls.h"
#include "browser/OrdwellScheme.h"
#include "browser/ResScheme.h"
#include "engine/SchemeRegistration.h"
#include "ui/ErrorDisplay.h"
#include "ui/FormDialog.h"
#include "ui/Mnemonic.h"
#include "ui/Pictures.h"
#include "ui/Prompts.h"

namespace {

const char* const MainCss = R"css(
.ordwell-main menubar, .ordwell-main menu, .ordwell-main treeview, .ordwell-main statusbar {
  font-family: Tahoma, "DejaVu Sans", sans-serif;
}
.ordwell-main treeview { font-size: 13px; background-color: #ffffff; }
.ordwell-main treeview:selected { background-color: #2a8db8; color: #ffffff; }
.ordwell-main .struct-panel { border-right: 1px solid #c9d6de; }
.ordwell-main statusbar { min-height: 19px; padding: 0 6px; margin: 0; }
.ordwell-main statusbar * { min-height: 0; padding: 0; margin: 0; }
)css";

// Keys besides the designed shortcuts, as desktop programs usually have them.
struct TKTExtraKey {
  const char* Action;
  guint Key;
  Gdk::ModifierType Modifiers;
};
const TKTExtraKey ExtraKeys[] = {
    {"actNewSoftware", GDK_KEY_n, Gdk::CONTROL_MASK},
    {"actExit", GDK_KEY_q, Gdk::CONTROL_MASK},
};

const TKTFormAction* FindAction(const std::string& Name) {
  for (const TKTFormAction& Action : TKwMainForm::Actions()) {
    if (Action.Name == Name) return &Action;
  }
  return nullptr;
}

}  // namespace

const std::vector<TKTFormAction>& TKwMainForm::Actions() {
  static const std::vector<TKTFormAction> List{
      {"actNewSoftware", "File", "New &software", "", &TKwMainForm::actNewSoftwareExecute},
      {"actBackUp", "File", "&Backup", "", &TKwMainForm::actBackUpExecute},
      {"actExport", "File", "&Export", "", &TKwMainForm::actExportExecute},
      {"actReleaseNotes", "File", "Export &release notes...", "",
       &TKwMainForm::actReleaseNotesExecute},
      {"actExportJson", "File", "Export as &JSON...", "", &TKwMainForm::actExportJsonExecute},
      {"actImportJson", "File", "&Import...", "", &TKwMainForm::actImportJsonExecute},
      {"actExit", "File", "E&xit", "", &TKwMainForm::actExitExecute},
      {"actStartPage", "Tools", "&Start Page", "", &TKwMainForm::actStartPageExecute},
      {"actContent", "Help", "&Content", "F1", &TKwMainForm::actContentExecute},
      {"actAbout", "Help", "&About", "", &TKwMainForm::actAboutExecute},
      {"actEditSoftware", "StructPopMenu", "&Edit software ", "",
       &TKwMainForm::actEditSoftwareExecute},
      {"actDeleteSoftware", "StructPopMenu", "&Delete software", "",
       &TKwMainForm::actDeleteSoftwareExecute},
  };
  return List;
}

TKwMainForm::TKwMainForm()
    : pnlWindow(Gtk::ORIENTATION_VERTICAL),
      pnlClient(Gtk::ORIENTATION_HORIZONTAL),
      pnlLeft(Gtk::ORIENTATION_VERTICAL),
      edtSearch([this](const std::string& Query, bool TakeKeys) {
        // Enter after typing finds the results shown already: no second load.
        const std::string Url = SearchPageUrl(Query);
        if (chrmInterface.CurrentUrl() != Url) chrmInterface.Load(Url);
        if (TakeKeys) gtk_widget_grab_focus(chrmInterface.Widget());
      }),
      pnlMain(Gtk::ORIENTATION_VERTICAL),
      JsExtInterface(std::make_unique<TKCJsExtended>()),
      FTreeStore(TKCSoftwareTreeStore::create()),
      FAccelGroup(Gtk::AccelGroup::create()),
      FPageServices(
          chrmInterface, *this, [this] { RefreshSoftwareTree(); },
          [this] { RefreshOpenCounts(); }) {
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
  BuildTree();
  BuildBrowser();
  pnlLeft.pack_start(edtSearch, Gtk::PACK_SHRINK);
  pnlLeft.reorder_child(edtSearch, 0);
  edtSearch.AddFocusKey(FAccelGroup);

  stat1.set_size_request(-1, 19);
  stat1.set_margin_top(0);
  stat1.set_margin_bottom(0);
  if (Gtk::Widget* Messages = stat1.get_message_area()) {
    Messages->set_margin_top(0);
    Messages->set_margin_bottom(0);
  }
  pnlClient.pack_start(pnlLeft, Gtk::PACK_SHRINK);
  pnlClient.pack_start(pnlMain, Gtk::PACK_EXPAND_WIDGET);
  pnlWindow.pack_start(mm1, Gtk::PACK_SHRINK);
  pnlWindow.pack_start(pnlClient, Gtk::PACK_EXPAND_WIDGET);
  pnlWindow.pack_start(stat1, Gtk::PACK_SHRINK);
  add(pnlWindow);
  pnlWindow.show_all();
  maximize();
  FormCreate();
}

TKwMainForm::~TKwMainForm() {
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
  AddActionItem(File, "actExit");
  Gtk::Menu& Tools = AddMenu("&Tools");
  AddActionItem(Tools, "actStartPage");
  Gtk::Menu& Help = AddMenu("&Help");
  AddActionItem(Help, "actContent");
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
  const bool Claim = &Menu != &pm1;
  if (!Action->ShortCut.empty()) {
    guint Key = 0;
    GdkModifierType Modifiers{};
    gtk_accelerator_parse(Action->ShortCut.c_str(), &Key, &Modifiers);
    if (Claim)
      Item->add_accelerator("activate", FAccelGroup, Key, static_cast<Gdk::ModifierType>(Modifiers),
                            Gtk::ACCEL_VISIBLE);
  }
  for (const TKTExtraKey& Extra : ExtraKeys) {
    if (Claim && ActionName == Extra.Action)
      Item->add_accelerator("activate", FAccelGroup, Extra.Key, Extra.Modifiers,
                            Gtk::ACCEL_VISIBLE);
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
}

std::shared_ptr<ICefSchemeHandler> TKwMainForm::CreateOrdwellScheme(bool SyncMainThread) {
  return std::make_shared<TKcOrdwellScheme>(&FPageServices, SyncMainThread);
}

void TKwMainForm::on_show() {
  Gtk::ApplicationWindow::on_show();
  if (FShown) return;
  FShown = true;
  FormShow();
}

void TKwMainForm::FormShow() {
  RefreshSoftwareTree();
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
  FormClose();
  return Gtk::ApplicationWindow::on_delete_event(Event);
}

void TKwMainForm::FormClose() {
  if (FClosed) return;
  FClosed = true;
  FreeTreeNodeData();
  JsExtInterface.reset();
}
