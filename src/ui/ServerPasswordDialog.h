// The question when a server wants a password that neither the address, ~/.pgpass nor the
// secret store gives: a masked entry and whether to keep it in the keyring.
#pragma once

#include <gtkmm/checkbutton.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <optional>

#include "data/DataBaseAddress.h"
#include "data/ServerDataBase.h"

class TKwServerPasswordDialog : public Gtk::Dialog {
 public:
  TKwServerPasswordDialog(Gtk::Window* Owner, const TKTDataBaseAddress& Address);

  // Shown through the modal hook: what was typed after OK, nothing after Cancel or Escape.
  std::optional<TKTTypedPassword> Ask();

  Gtk::Entry edtPassword;
  Gtk::CheckButton chkRemember;

 private:
  Gtk::Grid FGrid;
  Gtk::Label FQuestion;
  Gtk::Label FLabel;
};

// Asks with the dialog above, on Owner (none at start-up).
std::optional<TKTTypedPassword> AskServerPassword(Gtk::Window* Owner,
                                                  const TKTDataBaseAddress& Address);
