#include "ui/SearchBar.h"

#include <gdk/gdkkeysyms.h>

TKwSearchBar::TKwSearchBar(TOpen Open, std::function<void()> Close)
    : FOpen(std::move(Open)), FClose(std::move(Close)) {
  set_name("edtSearch");
  set_placeholder_text("Search (Ctrl+F)");
  set_tooltip_text(
      "Words match by their beginning, accents and case aside. \"Quoted words\" are a phrase. "
      "Filters: type:bug|need|fixed, status:waiting|processing|finished, version:1.2, "
      "product:\"Name\"");
  signal_search_changed().connect([this] { Show(false); });
  signal_activate().connect([this] { Show(true); });
  signal_stop_search().connect([this] {
    set_text("");
    // The same words typed again are a new search.
    FLastQuery.clear();
    FClose();
  });
}

// An empty field leaves the page as it is: clearing is no search.
void TKwSearchBar::Show(bool TakeKeys) {
  const std::string Query = get_text();
  if (Query.find_first_not_of(" \t") == std::string::npos) return;
  // GTK's pause after typing can end after Enter was pressed: the same text again is no
  // new search, and loading it twice would take the page from under the keyboard.
  if (!TakeKeys && Query == FLastQuery) return;
  FLastQuery = Query;
  FOpen(Query, TakeKeys);
}
