// The software tree's model: one row per software, each row holding its software's node, so
// that a row and the data it stands for are added and removed together.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/liststore.h>

#include <cstdint>
#include <map>
#include <optional>

#include "data/records/DataType.h"

// The data each tree node holds; only ID is read back.
struct TKTSoftwareNode {
  std::int32_t ID = 0;
  TDateTime CreatedTime = 0.0;
  TKTStatus Status = stWaiting;
};

class TKCSoftwareTreeStore : public Gtk::ListStore {
 public:
  struct TKTColumns : Gtk::TreeModelColumnRecord {
    TKTColumns() {
      add(Picture);
      add(Text);
      add(Node);
      add(Open);
    }
    Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>> Picture;
    Gtk::TreeModelColumn<Glib::ustring> Text;
    Gtk::TreeModelColumn<TKTSoftwareNode> Node;
    // The badge: the software's waiting and processing items, empty when there are none.
    Gtk::TreeModelColumn<Glib::ustring> Open;
  };

  static Glib::RefPtr<TKCSoftwareTreeStore> create();
  static TKTSoftwareNode NewSoftwareNode(const TKTSoftware& Software);

  // Replaces every row with one per software, in list order, each with Picture.
  void Load(const TKTSoftwares& Softwares, const Glib::RefPtr<Gdk::Pixbuf>& Picture);
  // Sets each row's badge from OpenCounts (by software ID; absent counts as none).
  void SetOpenCounts(const std::map<std::int32_t, std::int32_t>& OpenCounts);
  // The node of Row, or nothing for an empty iterator.
  std::optional<TKTSoftwareNode> NodeAt(const Gtk::TreeModel::const_iterator& Row) const;
  // The text of Row, empty for an empty iterator.
  Glib::ustring TextAt(const Gtk::TreeModel::const_iterator& Row) const;

  const TKTColumns Columns;

 protected:
  TKCSoftwareTreeStore();
};
