// A titled group of radio buttons in one row whose selected index is a record's value.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>

#include <memory>
#include <string>
#include <vector>

class TKTRadioGroup : public Gtk::Frame {
 public:
  // Caption carries its mnemonic as "&" ("S&tatus"); the buttons share one column each.
  TKTRadioGroup(const std::string& Caption, const std::vector<std::string>& Items);

  int ItemIndex() const;
  // A value beyond the last button selects the last button.
  void SetItemIndex(int Index);
  // Gives the focus to the selected button (the first when none is); what the title's access
  // key does.
  void FocusSelected();
  int Count() const { return static_cast<int>(FButtons.size()); }
  Gtk::RadioButton& Button(int Index) { return *FButtons.at(Index); }
  Gtk::Label& Title() { return FTitle; }

 private:
  Gtk::Label FTitle;
  Gtk::Box FRow;
  Gtk::RadioButton::Group FGroup;
  std::vector<std::unique_ptr<Gtk::RadioButton>> FButtons;
};
