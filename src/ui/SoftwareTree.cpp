/*
 * Implements the list store behind the software tree. Load refills it, SetOpenCounts updates the
 * badge column in place, and NodeAt and TextAt read a row back, giving empty values for an invalid
 * iterator so that callers can pass an empty selection.
 */
#include "ui/SoftwareTree.h"

TKCSoftwareTreeStore::TKCSoftwareTreeStore() {
  // Columns is a member, so it is built before this body runs and its types are ready to register
  // here.
  set_column_types(Columns);
}

Glib::RefPtr<TKCSoftwareTreeStore> TKCSoftwareTreeStore::create() {
  return Glib::RefPtr<TKCSoftwareTreeStore>(new TKCSoftwareTreeStore());
}

TKTSoftwareNode TKCSoftwareTreeStore::NewSoftwareNode(const TKTSoftware& Software) {
  return TKTSoftwareNode{Software.ID, Software.CreatedTime, Software.Status};
}

void TKCSoftwareTreeStore::Load(const TKTSoftwares& Softwares,
                                const Glib::RefPtr<Gdk::Pixbuf>& Picture) {
  clear();
  for (const TKTSoftware& Software : Softwares) {
    Gtk::TreeModel::Row Row = *append();
    Row[Columns.Picture] = Picture;
    Row[Columns.Text] = Software.SoftwareName;
    Row[Columns.Node] = NewSoftwareNode(Software);
  }
}

void TKCSoftwareTreeStore::SetOpenCounts(const std::map<std::int32_t, std::int32_t>& OpenCounts) {
  for (Gtk::TreeModel::Row Row : children()) {
    const auto Found = OpenCounts.find(TKTSoftwareNode(Row[Columns.Node]).ID);
    const Glib::ustring Badge =
        Found != OpenCounts.end() && Found->second > 0 ? std::to_string(Found->second) : "";
    // Only changed values are written, so rows whose badge stays the same are not marked changed.
    if (Glib::ustring(Row[Columns.Open]) != Badge) Row[Columns.Open] = Badge;
  }
}

std::optional<TKTSoftwareNode> TKCSoftwareTreeStore::NodeAt(
    const Gtk::TreeModel::const_iterator& Row) const {
  if (!Row) return std::nullopt;
  return TKTSoftwareNode((*Row)[Columns.Node]);
}

Glib::ustring TKCSoftwareTreeStore::TextAt(const Gtk::TreeModel::const_iterator& Row) const {
  if (!Row) return Glib::ustring();
  return (*Row)[Columns.Text];
}
