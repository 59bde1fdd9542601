// Pieces shared by the record dialogs.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <string>
#include <vector>

// The status group's caption and buttons, in TKTStatus order.
inline constexpr const char* StatusGroupCaption = "S&tatus";
const std::vector<std::string>& StatusGroupItems();

// A label showing Caption ("&Name:") whose access key focuses Control.
void SetupLabel(Gtk::Label& Label, const std::string& Caption, Gtk::Widget& Control);
// Makes Button the default of its window: Enter in an entry presses it.
void MakeDefaultButton(Gtk::Button& Button);
// The text with leading and trailing white space removed is empty.
bool IsBlank(const std::string& Text);
