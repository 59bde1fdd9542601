/*
 * Typed or pasted text is cut to the room left below FMaxLength. SetText raises FFilling around
 * its set_text, so stored text goes in whole.
 */
#include "ui/LimitedEntry.h"

#include <algorithm>

void TKTLimitedEntry::SetText(const std::string& Text) {
  FFilling = true;
  set_text(Text);
  FFilling = false;
}

void TKTLimitedEntry::on_insert_text(const Glib::ustring& Text, int* Position) {
  const int Room = std::max(0, FMaxLength - static_cast<int>(get_text_length()));
  // For example, with a limit of 10 and 8 characters held, a 5-character paste keeps only its
  // first 2 characters.
  if (FFilling || FMaxLength <= 0 || static_cast<int>(Text.size()) <= Room) {
    Gtk::Entry::on_insert_text(Text, Position);
  } else if (Room > 0) {
    Gtk::Entry::on_insert_text(Text.substr(0, Room), Position);
  } else {
    error_bell();
  }
}
