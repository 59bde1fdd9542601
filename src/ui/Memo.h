// A multi-line edit with a vertical scroll bar and an optional length limit in characters.
#pragma once

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <string>

class TKTMemo : public Gtk::ScrolledWindow {
 public:
  TKTMemo();

  std::string GetText() const;
  // Fills the memo with Text, whatever its length; the limit applies to what is typed after.
  void SetText(const std::string& Text);
  // 0 means no limit. Typed or pasted text beyond the limit is cut off.
  void SetMaxLength(int MaxLength) { FMaxLength = MaxLength; }
  int MaxLength() const { return FMaxLength; }
  Gtk::TextView& View() { return FView; }

 private:
  void OnInsert(const Gtk::TextBuffer::iterator& Position, const Glib::ustring& Text, int Bytes);

  Gtk::TextView FView;
  int FMaxLength = 0;
  bool FFilling = false;
};
