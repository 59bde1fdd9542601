#include "ui/ShortcutsWindow.h"

#include <gtkmm/shortcutsgroup.h>
#include <gtkmm/shortcutssection.h>
#include <gtkmm/shortcutsshortcut.h>

#include <map>

TKwShortcutsWindow::TKwShortcutsWindow(const std::vector<TKTShortcutRow>& Rows) {
  set_title("Keyboard shortcuts");
  set_modal(false);
  auto* Section = Gtk::manage(new Gtk::ShortcutsSection());
  Section->property_section_name() = "shortcuts";
  // Every group on one page, in columns, rather than pages to turn.
  Section->property_max_height() = 16;
  std::map<std::string, Gtk::ShortcutsGroup*> Groups;
  for (const TKTShortcutRow& Row : Rows) {
    Gtk::ShortcutsGroup*& Group = Groups[Row.Group];
    if (Group == nullptr) {
      Group = Gtk::manage(new Gtk::ShortcutsGroup());
      Group->property_title() = Row.Group;
      Section->add(*Group);
    }
    auto* Shortcut = Gtk::manage(new Gtk::ShortcutsShortcut());
    Shortcut->property_title() = Row.Title;
    Shortcut->property_accelerator() = Row.Keys;
    Group->add(*Shortcut);
  }
  add(*Section);
  Section->show_all();
  // Without a section named, the window opens on its search page, empty until one types.
  property_section_name() = "shortcuts";
  set_default_size(900, 640);
  // Escape and the close box hide it, for the next Ctrl+? to show again.
  signal_delete_event().connect([this](GdkEventAny*) {
    hide();
    return true;
  });
}
