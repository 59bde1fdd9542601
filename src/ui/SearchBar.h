// The search field above the tree: typing (after GTK's short pause) or Enter shows the
// results page; Enter also hands the keyboard to the page, whose first result then takes it,
// so a second Enter opens that item. Escape clears the field; Ctrl+F in the window focuses it.
#pragma once

#include <gtkmm/searchentry.h>

#include <functional>
#include <string>

class TKwSearchBar : public Gtk::SearchEntry {
 public:
  // Open shows the results of Query; TakeKeys is true when the page should get the keyboard.
  using TOpen = std::function<void(const std::string& Query, bool TakeKeys)>;
  explicit TKwSearchBar(TOpen Open);

 private:
  void Show(bool TakeKeys);

  TOpen FOpen;
  // The text last shown.
  std::string FLastQuery;
};
