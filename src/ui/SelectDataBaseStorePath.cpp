#include "ui/SelectDataBaseStorePath.h"

#include <glibmm/main.h>
#include <gtkmm/cssprovider.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "ui/DirectoryUtility.h"
#include "ui/ModalResult.h"
#include "ui/Pictures.h"
#include "ui/Prompts.h"

const char* const SelectStoreDirPrompt = "Please select the database store dir";

namespace {

constexpr int ClientWidth = 574;
constexpr int ClientHeight = 409;
constexpr int TopPanelHeight = 89;
constexpr int BottomPanelHeight = 41;

// A provider on a style context styles that widget only, so it is added to every widget
// of the tree.
void ApplyCss(Gtk::Widget& Widget, const Glib::RefPtr<Gtk::CssProvider>& Provider) {
  Widget.get_style_context()->add_provider(Provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  if (auto* Container = dynamic_cast<Gtk::Container*>(&Widget)) {
    for (Gtk::Widget* Child : Container->get_children()) ApplyCss(*Child, Provider);
  }
}

Glib::RefPtr<Gtk::CssProvider> Css(const char* Text) {
  auto Provider = Gtk::CssProvider::create();
  Provider->load_from_data(Text);
  return Provider;
}

bool IsBlank(std::string_view Text) {
  return Text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

}  // namespace

TFrmSelectDatabaseStorePath::TFrmSelectDatabaseStorePath(const std::string& AInitPath)
    : Gtk::Dialog("Select Database store path", true),
      lbl2("Select database store directory"),
      lbl1("Database store directory: "),
      btnSelectPath("..."),
      btnOK("_OK", true),
      FDatabaseStoreDir(AInitPath) {
  set_resizable(false);
  set_position(Gtk::WIN_POS_CENTER);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  set_skip_taskbar_hint(false);

  auto* Content = get_content_area();
  Content->set_border_width(0);
  Content->set_spacing(0);
  get_action_area()->hide();
  pnlClient.set_size_request(ClientWidth, ClientHeight);
  Content->pack_start(pnlClient, Gtk::PACK_EXPAND_WIDGET);

  // Top: the banner fills the panel, the title label lies on it.
  pnl1.set_size_request(ClientWidth, TopPanelHeight);
  // The picture is cut to the panel it fills.
  img1.set(Gdk::Pixbuf::create_subpixbuf(FolderDialogBanner(), 0, 0, ClientWidth, TopPanelHeight));
  img1.set_size_request(ClientWidth, TopPanelHeight);
  img1.set_halign(Gtk::ALIGN_START);
  img1.set_valign(Gtk::ALIGN_START);
  pnl1.put(img1, 0, 0);
  pnl1.put(lbl2, 16, 32);
  pnlClient.pack_start(pnl1, Gtk::PACK_SHRINK);

  // Middle: the folder edit and the browse button.
  pnl2.put(lbl1, 88, 104);
  edtStoreDir.set_size_request(233, 21);
  edtStoreDir.set_activates_default(true);
  pnl2.put(edtStoreDir, 216, 103);
  btnSelectPath.set_size_request(30, 25);
  btnSelectPath.signal_clicked().connect(
      sigc::mem_fun(*this, &TFrmSelectDatabaseStorePath::actSelectPathExecute));
  pnl2.put(btnSelectPath, 456, 99);
  pnlClient.pack_start(pnl2, Gtk::PACK_EXPAND_WIDGET);

  // Bottom: OK, the default button. There is no Cancel: the close box cancels.
  pnl3.set_size_request(ClientWidth, BottomPanelHeight);
  btnOK.set_size_request(75, 25);
  btnOK.set_can_default(true);
  btnOK.signal_clicked().connect(sigc::mem_fun(*this, &TFrmSelectDatabaseStorePath::actOKExecute));
  pnl3.put(btnOK, 492, 8);
  pnlClient.pack_start(pnl3, Gtk::PACK_SHRINK);

  // The designed sizes hold: the theme's minimum heights and paddings would enlarge them.
  ApplyCss(*this, Css("* { font-family: Tahoma, sans-serif; font-size: 11px; }"
                      "entry { min-height: 0; padding-top: 0; padding-bottom: 0; }"
                      "button { min-height: 0; min-width: 0; padding: 0 4px; }"));
  ApplyCss(lbl2, Css("* { font-size: 19px; font-weight: bold; }"));
  pnlClient.show_all();
  set_default(btnOK);
  // The label is laid out for Tahoma; a wider substitute font would run under the edit,
  // so then it ends just before the edit instead.
  int MinWidth = 0, NaturalWidth = 0;
  lbl1.get_preferred_width(MinWidth, NaturalWidth);
  pnl2.move(lbl1, std::min(88, 216 - 4 - NaturalWidth), 104);
  // The edit comes first, so Enter there is OK (a focused button would take Enter itself).
  edtStoreDir.grab_focus();
  FormCreate();
}

void TFrmSelectDatabaseStorePath::FormCreate() {
  edtStoreDir.set_text(FDatabaseStoreDir);
}

int TFrmSelectDatabaseStorePath::ShowModal() {
  // Test hook: accept the dialog as a user pressing OK would, once it is on screen.
  if (const char* Accept = std::getenv("ORDWELL_ACCEPT_DEFAULT_FOLDER");
      Accept && std::string_view(Accept) == "1") {
    signal_map().connect([this] { Glib::signal_idle().connect_once([this] { btnOK.clicked(); }); });
  }
  return RunModal(*this) == mrOk ? mrOk : mrCancel;
}

void TFrmSelectDatabaseStorePath::actOKExecute() {
  const std::string Text = edtStoreDir.get_text();
  if (IsBlank(Text)) {
    edtStoreDir.grab_focus();
    return;
  }
  FDatabaseStoreDir = Text;
  response(mrOk);
}

void TFrmSelectDatabaseStorePath::actSelectPathExecute() {
  const std::string Path = BrowseForFolder(this, "/", "/", SelectStoreDirPrompt);
  if (IsBlank(Path)) return;
  edtStoreDir.set_text(IncludeTrailingPathDelimiter(Path));
}

std::string DefaultDatabaseStoreDir() {
  return IncludeTrailingPathDelimiter(GetSpecialFolder(CSIDL_APPDATA)) + "Ordwell/";
}

std::string SelectDatabaseStoreDir() {
  return SelectDatabaseStoreDir(DefaultDatabaseStoreDir());
}

std::string SelectDatabaseStoreDir(const std::string& Offered) {
  TFrmSelectDatabaseStorePath Dialog(Offered);
  if (Dialog.ShowModal() == mrOk) return Dialog.DatabaseStoreDir();
  return Offered;
}
