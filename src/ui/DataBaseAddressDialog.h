// The question of File > "Use a shared database...": the address of a PostgreSQL server,
// checked before the dialog closes.
#pragma once

#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <optional>
#include <string>

#include "data/DataBaseAddress.h"

class TKwDataBaseAddressDialog : public Gtk::Dialog {
 public:
  // Initial is the entry's text to begin with (the address in use, or empty).
  TKwDataBaseAddressDialog(Gtk::Window* Owner, const std::string& Initial);

  // Shows the dialog (through the modal hook) until OK is pressed on an address it can use,
  // or it is cancelled; a bad address is named under the entry and the dialog stays up.
  std::optional<TKTDataBaseAddress> Ask();

  Gtk::Entry edtAddress;
  // Why the address last given cannot be used; hidden while there is no such address.
  Gtk::Label lblError;

 private:
  Gtk::Grid FGrid;
  Gtk::Label FLabel;
  Gtk::Label FHint;
};

// Asks with the dialog above, on Owner.
std::optional<TKTDataBaseAddress> AskDataBaseAddress(Gtk::Window* Owner,
                                                     const std::string& Initial);
