// The software tree's view: one node per software, in list order, opened by a click.
#include <glibmm/main.h>
#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/cellrenderertext.h>

#include <exception>

#include "base/DroppedError.h"
#include "browser/CommandUrls.h"
#include "browser/UrlParams.h"
#include "data/Store.h"
#include "ui/ErrorDisplay.h"
#include "ui/Main.h"
#include "ui/Pictures.h"

void TKwMainForm::BuildTree() {
  il1 = SoftwareNodePicture();
  tvStruct.set_model(FTreeStore);
  tvStruct.set_headers_visible(false);
  tvStruct.set_show_expanders(false);
  tvStruct.set_enable_tree_lines(false);
  tvStruct.set_level_indentation(0);
  tvStruct.set_activate_on_single_click(false);
  tvStruct.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
  auto* Column = Gtk::manage(new Gtk::TreeViewColumn());
  auto* Picture = Gtk::manage(new Gtk::CellRendererPixbuf());
  Picture->set_padding(4, 3);
  Column->pack_start(*Picture, false);
  Column->add_attribute(Picture->property_pixbuf(), FTreeStore->Columns.Picture);
  auto* Text = Gtk::manage(new Gtk::CellRendererText());
  Text->property_editable() = false;
  Text->property_ellipsize() = Pango::ELLIPSIZE_END;
  Column->pack_start(*Text, true);
  Column->add_attribute(Text->property_text(), FTreeStore->Columns.Text);
  FNameCell = Text;
  auto* Badge = Gtk::manage(new Gtk::CellRendererText());
  Badge->property_editable() = false;
  Badge->property_scale() = 0.85;
  Badge->property_weight() = Pango::WEIGHT_BOLD;
  // In the theme's text colour, so that it reads in a light and a dark theme alike.
  Badge->set_padding(6, 0);
  Column->pack_end(*Badge, false);
  Column->add_attribute(Badge->property_text(), FTreeStore->Columns.Open);
  tvStruct.append_column(*Column);

  // Before the tree's own handling: a right click must not move the selection.
  tvStruct.signal_button_press_event().connect(
      sigc::mem_fun(*this, &TKwMainForm::tvStructButtonPress), false);
  tvStruct.signal_button_release_event().connect(
      sigc::mem_fun(*this, &TKwMainForm::tvStructButtonRelease), false);
  tvStruct.signal_key_press_event().connect(sigc::mem_fun(*this, &TKwMainForm::tvStructKeyPress),
                                            false);
  tvStruct.signal_popup_menu().connect([this] {
    pm1.popup_at_widget(&tvStruct, Gdk::GRAVITY_CENTER, Gdk::GRAVITY_NORTH_WEST, nullptr);
    return true;
  });

  tvStruct.set_has_tooltip(true);
  tvStruct.signal_query_tooltip().connect(sigc::mem_fun(*this, &TKwMainForm::tvStructQueryTooltip));
  tvStruct.get_accessible()->set_name("Software");

  // Names wider than the pane are cut off with an ellipsis (and a tooltip), not scrolled.
  scrStruct.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scrStruct.set_shadow_type(Gtk::SHADOW_NONE);
  scrStruct.add(tvStruct);
  scrStruct.get_accessible()->set_name("Software list");
  pnlLeft.get_style_context()->add_class("struct-panel");
  pnlLeft.pack_start(scrStruct, Gtk::PACK_EXPAND_WIDGET);
}

void TKwMainForm::RefreshSoftwareTree() {
  // A read: it goes on, from the new file when another program replaced it.
  CheckDataBaseFile();
  TKTSoftwares Softwares;
  const std::int32_t Code = DataStore().Softwares()->GetSoftwareList(Softwares);
  if (Code == 0)
    LoadSoftwareTree(Softwares);
  else
    ErrorHook(Code);
}

void TKwMainForm::LoadSoftwareTree(const TKTSoftwares& Softwares) {
  // Detached while filling, so the view redraws once.
  tvStruct.unset_model();
  FTreeStore->Load(Softwares, il1);
  if (FFillingFirstTree)
    FOpenCountsAfterFirstPage = true;
  else
    RefreshOpenCounts();
  tvStruct.set_model(FTreeStore);
  SelectShownSoftware();
}

std::optional<std::int32_t> TKwMainForm::ShownSoftwareID() const {
  const std::string Url = chrmInterface.CurrentUrl();
  const std::string Prefix = std::string(CommandScheme) + "://";
  if (g_ascii_strncasecmp(Url.c_str(), Prefix.c_str(), Prefix.size()) != 0) return std::nullopt;
  TKTParamList Params;
  ParseCommandUrl(Url, Params);
  if (!Params.Has("SoftwareID")) return std::nullopt;
  return Params.IntValue("SoftwareID", 0);
}

void TKwMainForm::FollowShownSoftware() {
  if (ShownSoftwareID() != FTreeShows) SelectShownSoftware();
}

void TKwMainForm::SelectShownSoftware() {
  const std::optional<std::int32_t> ID = ShownSoftwareID();
  FTreeShows = ID;
  const std::optional<TKTSoftwareNode> Selected = SelectedSoftwareNode();
  if (ID && Selected && Selected->ID == *ID) return;
  if (ID) {
    for (const Gtk::TreeModel::Row& Row : FTreeStore->children()) {
      if (TKTSoftwareNode(Row[FTreeStore->Columns.Node]).ID != *ID) continue;
      // The cursor too, so that the arrows go on from the row shown.
      const Gtk::TreePath Path = FTreeStore->get_path(Row);
      tvStruct.set_cursor(Path);
      tvStruct.scroll_to_row(Path);
      return;
    }
  }
  tvStruct.get_selection()->unselect_all();
}

Gtk::TreeModel::const_iterator TKwMainForm::SelectedRow() const {
  // The selection has no const reading.
  return const_cast<Gtk::TreeView&>(tvStruct).get_selection()->get_selected();
}

std::optional<TKTSoftwareNode> TKwMainForm::SelectedSoftwareNode() const {
  return FTreeStore->NodeAt(SelectedRow());
}

std::string TKwMainForm::SelectedSoftwareName() const {
  return FTreeStore->TextAt(SelectedRow());
}

void TKwMainForm::RefreshOpenCounts() {
  try {
    FTreeStore->SetOpenCounts(DataStore().OpenItemCounts());
  } catch (const std::exception& Error) {
    // The badges are a hint: a database that cannot be read shows none rather than failing.
    NoteDropped("The tree shows no open-item counts", Error);
    FTreeStore->SetOpenCounts({});
  }
  // Every change the window stores passes here, so the Edit menu names the latest one.
  UpdateEditMenu();
}

void TKwMainForm::tvStructClick() {
  const std::optional<TKTSoftwareNode> Node = SelectedSoftwareNode();
  if (!Node) return;
  // The items may have changed on the pages since the badges were counted.
  RefreshOpenCounts();
  FTreeShows = Node->ID;
  chrmInterface.Load(VersionsPageUrl(Node->ID));
}

bool TKwMainForm::tvStructButtonPress(GdkEventButton* Event) {
  if (Event->type == GDK_BUTTON_PRESS && Event->button == 3) {
    pm1.popup_at_pointer(reinterpret_cast<GdkEvent*>(Event));
    return true;
  }
  return false;
}

bool TKwMainForm::tvStructButtonRelease(GdkEventButton* Event) {
  // Opens what the click selected, once the tree has finished its own handling of it.
  if (Event->button == 1)
    Glib::signal_idle().connect_once(sigc::mem_fun(*this, &TKwMainForm::tvStructClick));
  return false;
}

bool TKwMainForm::tvStructKeyPress(GdkEventKey* Event) {
  switch (Event->keyval) {
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
      actDeleteSoftwareExecute();
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      tvStructClick();
      return true;
    default:
      return false;
  }
}

std::optional<Glib::ustring> TKwMainForm::CutOffName(const Gtk::TreePath& Path) {
  Gtk::TreeModel::iterator Row = FTreeStore->get_iter(Path);
  Gtk::TreeViewColumn* Column = tvStruct.get_column(0);
  if (!Row || Column == nullptr) return std::nullopt;
  Column->cell_set_cell_data(FTreeStore, Row, false, false);
  int Start = 0;
  int Width = 0;
  if (!Column->get_cell_position(*FNameCell, Start, Width)) return std::nullopt;
  const Glib::ustring Name = FTreeStore->TextAt(Row);
  int TextWidth = 0;
  int TextHeight = 0;
  tvStruct.create_pango_layout(Name)->get_pixel_size(TextWidth, TextHeight);
  const int Padding = static_cast<int>(FNameCell->property_xpad());
  if (TextWidth + 2 * Padding <= Width) return std::nullopt;
  return Name;
}

bool TKwMainForm::tvStructQueryTooltip(int X, int Y, bool Keyboard,
                                       const Glib::RefPtr<Gtk::Tooltip>& Tip) {
  Gtk::TreeModel::Path Path;
  Gtk::TreeModel::iterator Row;
  if (!tvStruct.get_tooltip_context_iter(X, Y, Keyboard, Row)) return false;
  Path = FTreeStore->get_path(Row);
  const std::optional<Glib::ustring> Name = CutOffName(Path);
  if (!Name) return false;
  Tip->set_text(*Name);
  tvStruct.set_tooltip_row(Tip, Path);
  return true;
}
