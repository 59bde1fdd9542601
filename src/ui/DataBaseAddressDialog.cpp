/*
 * Asks for a shared-database address and keeps the dialog open until the text parses or the user
 * gives up. The constructor lays out a label, an entry, a hint and a hidden error label in a grid.
 * Ask runs the dialog modally in a loop. Each OK parses the entry; a parse error shows its message
 * in lblError and the dialog runs again.
 */
#include "ui/DataBaseAddressDialog.h"

#include "ui/ModalResult.h"
#include "ui/Prompts.h"

TKwDataBaseAddressDialog::TKwDataBaseAddressDialog(Gtk::Window* Owner, const std::string& Initial)
    : Gtk::Dialog("Use a shared database", true),
      FLabel("_Address:", true),
      FHint(
          "A PostgreSQL connection URI, such as\n"
          "postgresql://USER@HOST/DATABASE?sslmode=verify-full,\n"
          "or service=NAME from the service file (~/.pg_service.conf).") {
  // A null Owner leaves the dialog without a parent window.
  if (Owner != nullptr) set_transient_for(*Owner);
  set_resizable(false);
  add_button("_Cancel", mrCancel);
  add_button("_OK", mrOk);
  set_default_response(mrOk);
  FLabel.set_mnemonic_widget(edtAddress);
  FLabel.set_halign(Gtk::ALIGN_START);
  edtAddress.set_text(Initial);
  edtAddress.set_width_chars(48);
  // Enter in the entry presses OK.
  edtAddress.set_activates_default(true);
  FHint.set_halign(Gtk::ALIGN_START);
  FHint.set_xalign(0);
  lblError.set_halign(Gtk::ALIGN_START);
  lblError.set_xalign(0);
  lblError.set_line_wrap(true);
  lblError.set_max_width_chars(60);
  FGrid.set_row_spacing(6);
  FGrid.set_column_spacing(6);
  FGrid.set_border_width(10);
  FGrid.attach(FLabel, 0, 0);
  FGrid.attach(edtAddress, 1, 0);
  FGrid.attach(FHint, 1, 1);
  FGrid.attach(lblError, 1, 2);
  get_content_area()->pack_start(FGrid, Gtk::PACK_EXPAND_WIDGET);
  FGrid.show_all();
  // show_all has just shown lblError, so it is hidden again; set_no_show_all keeps a later
  // show_all from revealing it before an error occurs.
  lblError.hide();
  lblError.set_no_show_all(true);
  edtAddress.grab_focus();
}

std::optional<TKTDataBaseAddress> TKwDataBaseAddressDialog::Ask() {
  // Any response other than OK, including closing the window, ends the loop.
  while (RunModal(*this) == mrOk) {
    try {
      // raw() passes the entry's UTF-8 bytes to the parser.
      return TKTDataBaseAddress::Parse(edtAddress.get_text().raw());
    } catch (const EKDataBaseAddress& Error) {
      lblError.set_text(Error.what());
      lblError.show();
      edtAddress.grab_focus();
    }
  }
  return std::nullopt;
}

std::optional<TKTDataBaseAddress> AskDataBaseAddress(Gtk::Window* Owner,
                                                     const std::string& Initial) {
  // The dialog exists only for this call and is destroyed when it returns.
  TKwDataBaseAddressDialog Dialog(Owner, Initial);
  return Dialog.Ask();
}
