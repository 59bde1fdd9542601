/*
 * Builds the left pane from a TKwSearchBar wired to the window's search callbacks and a one-column
 * tree view over a TKCSoftwareTreeStore, whose rows show a picture, the name and an open-count
 * badge. Mouse and key handlers on the view run before its defaults: a right click opens the
 * popup, and a left release or Enter calls Events.Open, while Delete calls Events.Delete. The
 * selection helpers find rows by software ID among the top-level rows, and the tooltip shows a
 * name only when CutOffName finds it wider than its cell.
 */
#include "ui/SoftwarePanel.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/cellrendererpixbuf.h>

#include <utility>

#include "ui/Pictures.h"

TKwSoftwarePanel::TKwSoftwarePanel(TKTEvents Events, Gtk::Menu& Popup)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      edtSearch(Events.Search, Events.LeaveSearch),
      il1(SoftwareNodePicture()),
      FTreeStore(TKCSoftwareTreeStore::create()),
      FEvents(std::move(Events)),
      FPopup(Popup) {
  // BuildTree configures tvStruct and puts it inside scrStruct, which is then packed below the
  // search field.
  BuildTree();
  pack_start(edtSearch, Gtk::PACK_SHRINK);
  pack_start(scrStruct, Gtk::PACK_EXPAND_WIDGET);
  get_style_context()->add_class("struct-panel");
}

void TKwSoftwarePanel::BuildTree() {
  tvStruct.set_model(FTreeStore);
  tvStruct.set_headers_visible(false);
  // The store is a flat list, so expanders and indentation would only take width.
  tvStruct.set_show_expanders(false);
  tvStruct.set_enable_tree_lines(false);
  tvStruct.set_level_indentation(0);
  // Single clicks do not activate rows; opening on a click comes from ButtonRelease instead.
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
  // Kept so that CutOffName can ask where this renderer sits in the column and what padding it
  // has.
  FNameCell = Text;
  auto* Badge = Gtk::manage(new Gtk::CellRendererText());
  Badge->property_editable() = false;
  Badge->property_scale() = 0.85;
  Badge->property_weight() = Pango::WEIGHT_BOLD;
  // In the theme's text colour, so that it reads in a light and a dark theme alike.
  Badge->set_padding(6, 0);
  // pack_end keeps the badge at the column's right edge while the expanding name takes the rest.
  Column->pack_end(*Badge, false);
  Column->add_attribute(Badge->property_text(), FTreeStore->Columns.Open);
  tvStruct.append_column(*Column);

  // Before the tree's own handling: a right click must not move the selection.
  tvStruct.signal_button_press_event().connect(sigc::mem_fun(*this, &TKwSoftwarePanel::ButtonPress),
                                               false);
  tvStruct.signal_button_release_event().connect(
      sigc::mem_fun(*this, &TKwSoftwarePanel::ButtonRelease), false);
  tvStruct.signal_key_press_event().connect(sigc::mem_fun(*this, &TKwSoftwarePanel::KeyPress),
                                            false);
  // The keyboard's menu request has no pointer position, so the popup opens over the tree's
  // centre.
  tvStruct.signal_popup_menu().connect([this] {
    FPopup.popup_at_widget(&tvStruct, Gdk::GRAVITY_CENTER, Gdk::GRAVITY_NORTH_WEST, nullptr);
    return true;
  });

  tvStruct.set_has_tooltip(true);
  tvStruct.signal_query_tooltip().connect(sigc::mem_fun(*this, &TKwSoftwarePanel::QueryTooltip));
  tvStruct.get_accessible()->set_name("Software");

  // Names wider than the pane are cut off with an ellipsis (and a tooltip), not scrolled.
  scrStruct.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scrStruct.set_shadow_type(Gtk::SHADOW_NONE);
  scrStruct.add(tvStruct);
  scrStruct.get_accessible()->set_name("Software list");
}

void TKwSoftwarePanel::Load(const TKTSoftwares& Softwares) {
  tvStruct.unset_model();
  FTreeStore->Load(Softwares, il1);
  tvStruct.set_model(FTreeStore);
}

void TKwSoftwarePanel::SetOpenCounts(const std::map<std::int32_t, std::int32_t>& OpenCounts) {
  FTreeStore->SetOpenCounts(OpenCounts);
}

Gtk::TreeModel::const_iterator TKwSoftwarePanel::SelectedRow() const {
  // The selection has no const reading.
  return const_cast<Gtk::TreeView&>(tvStruct).get_selection()->get_selected();
}

std::optional<TKTSoftwareNode> TKwSoftwarePanel::SelectedNode() const {
  return FTreeStore->NodeAt(SelectedRow());
}

std::string TKwSoftwarePanel::SelectedName() const {
  return FTreeStore->TextAt(SelectedRow());
}

void TKwSoftwarePanel::ShowSelected(std::optional<std::int32_t> ID) {
  const std::optional<TKTSoftwareNode> Selected = SelectedNode();
  // When that row is already selected, nothing moves, so the cursor and the scroll position stay
  // where the user left them.
  if (ID && Selected && Selected->ID == *ID) return;
  if (ID) {
    for (const Gtk::TreeModel::Row& Row : FTreeStore->children()) {
      if (TKTSoftwareNode(Row[FTreeStore->Columns.Node]).ID != *ID) continue;
      const Gtk::TreePath Path = FTreeStore->get_path(Row);
      tvStruct.set_cursor(Path);
      tvStruct.scroll_to_row(Path);
      return;
    }
  }
  // Reached when there is no ID, or when no row has that ID.
  tvStruct.get_selection()->unselect_all();
}

void TKwSoftwarePanel::Select(std::int32_t ID) {
  for (const Gtk::TreeModel::Row& Row : FTreeStore->children()) {
    if (TKTSoftwareNode(Row[FTreeStore->Columns.Node]).ID != ID) continue;
    tvStruct.get_selection()->select(Row);
    tvStruct.scroll_to_row(FTreeStore->get_path(Row));
    return;
  }
}

bool TKwSoftwarePanel::ButtonPress(GdkEventButton* Event) {
  // Only a single press of button 3 opens the menu; a double click's second press arrives as
  // GDK_2BUTTON_PRESS and goes on to the tree.
  if (Event->type == GDK_BUTTON_PRESS && Event->button == 3) {
    FPopup.popup_at_pointer(reinterpret_cast<GdkEvent*>(Event));
    return true;
  }
  return false;
}

bool TKwSoftwarePanel::ButtonRelease(GdkEventButton* Event) {
  // Opens what the click selected, once the tree has finished its own handling of it.
  if (Event->button == 1) Glib::signal_idle().connect_once([this] { FEvents.Open(); });
  return false;
}

bool TKwSoftwarePanel::KeyPress(GdkEventKey* Event) {
  switch (Event->keyval) {
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
      FEvents.Delete();
      // Returning true keeps the tree from also handling the key, so Enter does not activate the
      // row as well.
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      FEvents.Open();
      return true;
    default:
      return false;
  }
}

std::optional<Glib::ustring> TKwSoftwarePanel::CutOffName(const Gtk::TreePath& Path) {
  Gtk::TreeModel::iterator Row = FTreeStore->get_iter(Path);
  Gtk::TreeViewColumn* Column = tvStruct.get_column(0);
  if (!Row || Column == nullptr) return std::nullopt;
  // Loads this row's values into the renderers, so the cell positions below are those of this row.
  Column->cell_set_cell_data(FTreeStore, Row, false, false);
  int Start = 0;
  int Width = 0;
  if (!Column->get_cell_position(*FNameCell, Start, Width)) return std::nullopt;
  const Glib::ustring Name = FTreeStore->TextAt(Row);
  int TextWidth = 0;
  int TextHeight = 0;
  tvStruct.create_pango_layout(Name)->get_pixel_size(TextWidth, TextHeight);
  const int Padding = static_cast<int>(FNameCell->property_xpad());
  // The name is measured in the tree's own font. For example, a 180-pixel name with 2 pixels of
  // padding needs 184 pixels; in a 170-pixel cell it does not fit, so the name is returned.
  if (TextWidth + 2 * Padding <= Width) return std::nullopt;
  return Name;
}

bool TKwSoftwarePanel::QueryTooltip(int X, int Y, bool Keyboard,
                                    const Glib::RefPtr<Gtk::Tooltip>& Tip) {
  Gtk::TreeModel::iterator Row;
  // False when the pointer, or the keyboard focus, is over no row; no tooltip is shown then.
  if (!tvStruct.get_tooltip_context_iter(X, Y, Keyboard, Row)) return false;
  const Gtk::TreeModel::Path Path = FTreeStore->get_path(Row);
  const std::optional<Glib::ustring> Name = CutOffName(Path);
  if (!Name) return false;
  Tip->set_text(*Name);
  // Limits the tip to this row's area, so moving to another row asks again.
  tvStruct.set_tooltip_row(Tip, Path);
  return true;
}
