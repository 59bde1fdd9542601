/*
 * Builds and runs the modal password question for a database server: a wrapped line naming the
 * address, a masked entry with its mnemonic label, and a keyring check box, laid out in a grid.
 * Ask runs the dialog through RunModal and turns only an OK response into a typed password.
 * AskServerPassword builds a dialog on the stack, asks once and then lets it go.
 */
#include "ui/ServerPasswordDialog.h"

#include "ui/ModalResult.h"
#include "ui/Prompts.h"

TKwServerPasswordDialog::TKwServerPasswordDialog(Gtk::Window* Owner,
                                                 const TKTDataBaseAddress& Address)
    : Gtk::Dialog("Password", true),
      chkRemember("_Remember in the keyring", true),
      FQuestion("The server " + Address.Display() + " asks for a password."),
      FLabel("_Password:", true) {
  // Without an owner, as at start-up, the dialog stands alone rather than above a window.
  if (Owner != nullptr) set_transient_for(*Owner);
  set_resizable(false);
  add_button("_Cancel", mrCancel);
  add_button("_OK", mrOk);
  set_default_response(mrOk);
  FQuestion.set_halign(Gtk::ALIGN_START);
  FQuestion.set_line_wrap(true);
  FQuestion.set_max_width_chars(60);
  FLabel.set_mnemonic_widget(edtPassword);
  FLabel.set_halign(Gtk::ALIGN_START);
  edtPassword.set_visibility(false);
  edtPassword.set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
  edtPassword.set_width_chars(32);
  // Enter in the entry gives the default response, mrOk, set above.
  edtPassword.set_activates_default(true);
  FGrid.set_row_spacing(6);
  FGrid.set_column_spacing(6);
  FGrid.set_border_width(10);
  FGrid.attach(FQuestion, 0, 0, 2, 1);
  FGrid.attach(FLabel, 0, 1);
  FGrid.attach(edtPassword, 1, 1);
  FGrid.attach(chkRemember, 1, 2);
  get_content_area()->pack_start(FGrid, Gtk::PACK_EXPAND_WIDGET);
  FGrid.show_all();
  edtPassword.grab_focus();
}

std::optional<TKTTypedPassword> TKwServerPasswordDialog::Ask() {
  if (RunModal(*this) != mrOk) return std::nullopt;
  // Both the entry's text and the check box are read only after OK, while the dialog still exists.
  return TKTTypedPassword{edtPassword.get_text().raw(), chkRemember.get_active()};
}

std::optional<TKTTypedPassword> AskServerPassword(Gtk::Window* Owner,
                                                  const TKTDataBaseAddress& Address) {
  TKwServerPasswordDialog Dialog(Owner, Address);
  return Dialog.Ask();
}
