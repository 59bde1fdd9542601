// The search field above the tree: typing (after GTK's short pause) or Enter shows the
// results page; Enter also hands the keyboard to the page, whose first result then takes it,
// so a second Enter opens that item. Escape clears the field and puts the results away;
// Ctrl+F in the window focuses it.
#pragma once

#include <gtkmm/searchentry.h>

#include <functional>
#include <string>

class TKwSearchBar : public Gtk::SearchEntry {
 public:
  // Open shows the results of Query; TakeKeys is true when the page should get the keyboard.
  using TOpen = std::function<void(const std::string& Query, bool TakeKeys)>;
  // Close puts the results away once Escape has emptied the field.
  TKwSearchBar(TOpen Open, std::function<void()> Close);

 private:
  void Show(bool TakeKeys);

  TOpen FOpen;
  std::function<void()> FClose;
  // The text last shown.
  std::string FLastQuery;
};
