// A one-line edit whose typed text is limited in length, while a stored text of any length
// can be filled in and comes back whole.
#pragma once

#include <gtkmm/entry.h>

#include <string>

class TKTLimitedEntry : public Gtk::Entry {
 public:
  // 0 means no limit. Typed or pasted text beyond the limit is cut off.
  void SetMaxLength(int MaxLength) { FMaxLength = MaxLength; }
  int MaxLength() const { return FMaxLength; }
  // Fills the edit with Text, whatever its length.
  void SetText(const std::string& Text);

 protected:
  void on_insert_text(const Glib::ustring& Text, int* Position) override;

 private:
  int FMaxLength = 0;
  bool FFilling = false;
};
