// The window's left pane: the search field above the software tree. It owns the tree's view
// and rows, their tooltips and badges and the selection; what a row does when opened or
// deleted, and where a search goes, is the window's.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/box.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/menu.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "data/records/DataType.h"
#include "ui/SearchBar.h"
#include "ui/SoftwareTree.h"

class TKwSoftwarePanel : public Gtk::Box {
 public:
  struct TKTEvents {
    // The search field's (see TKwSearchBar).
    TKwSearchBar::TOpen Search;
    std::function<void()> LeaveSearch;
    // A click or Enter on a row: the selected software is to be shown.
    std::function<void()> Open;
    // The Delete key on the tree.
    std::function<void()> Delete;
  };
  // Popup is the tree's context menu; it must outlive the panel.
  TKwSoftwarePanel(TKTEvents Events, Gtk::Menu& Popup);

  // Replaces the rows with one per software, in list order, none selected; the view is
  // detached meanwhile so that it redraws once.
  void Load(const TKTSoftwares& Softwares);
  // The badges, by software ID (absent counts as none).
  void SetOpenCounts(const std::map<std::int32_t, std::int32_t>& OpenCounts);
  // The selected node when there is one (the tree has no child nodes).
  std::optional<TKTSoftwareNode> SelectedNode() const;
  // The text of the selected node, empty without one.
  std::string SelectedName() const;
  // Selects the row of ID with the cursor on it, so that the arrows go on from there; none
  // when ID is empty or not listed.
  void ShowSelected(std::optional<std::int32_t> ID);
  // Selects the row of ID, when listed, leaving the cursor alone.
  void Select(std::int32_t ID);
  // The name of the row at Path when the tree shows it cut off, else nothing.
  std::optional<Glib::ustring> CutOffName(const Gtk::TreePath& Path);

  TKwSearchBar edtSearch;
  Gtk::ScrolledWindow scrStruct;
  Gtk::TreeView tvStruct;
  // The picture of every row.
  Glib::RefPtr<Gdk::Pixbuf> il1;
  // The rows of tvStruct.
  const Glib::RefPtr<TKCSoftwareTreeStore> FTreeStore;

 private:
  void BuildTree();
  bool QueryTooltip(int X, int Y, bool Keyboard, const Glib::RefPtr<Gtk::Tooltip>& Tip);
  bool ButtonPress(GdkEventButton* Event);
  bool ButtonRelease(GdkEventButton* Event);
  bool KeyPress(GdkEventKey* Event);
  Gtk::TreeModel::const_iterator SelectedRow() const;

  TKTEvents FEvents;
  Gtk::Menu& FPopup;
  // The name column, measured for the tooltips of cut-off names.
  Gtk::CellRendererText* FNameCell = nullptr;
};
