// Help > "Keyboard shortcuts": the window's keys by group, as the desktop's shortcuts windows
// show them.
#pragma once

#include <gtkmm/shortcutswindow.h>

#include <string>
#include <vector>

struct TKTShortcutRow {
  std::string Group;
  std::string Title;
  // Blank-separated accelerators, as an action's keys are written.
  std::string Keys;
};

class TKwShortcutsWindow : public Gtk::ShortcutsWindow {
 public:
  // One group per distinct Group, in the order of first appearance.
  explicit TKwShortcutsWindow(const std::vector<TKTShortcutRow>& Rows);
};
