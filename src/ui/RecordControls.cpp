/*
 * Helpers the record dialogs share: the status group's fixed item list, label wiring that ties a
 * caption's mnemonic and accessible name to its control, default-button setup, and a std::string
 * overload of IsBlank.
 */
#include "ui/RecordControls.h"

#include <glibmm/ustring.h>

#include "base/Utf8Text.h"
#include "ui/Memo.h"
#include "ui/Mnemonic.h"

const std::vector<std::string>& StatusGroupItems() {
  static const std::vector<std::string> Items{"Waiting", "Processing", "Finished"};
  return Items;
}

void SetupLabel(Gtk::Label& Label, const std::string& Caption, Gtk::Widget& Control) {
  Label.set_text_with_mnemonic(MnemonicFromCaption(Caption));
  Label.set_mnemonic_widget(Control);
  // Screen readers name the control after its label; a memo's text and its frame both.
  const std::string Name = PlainCaption(Caption);
  Control.get_accessible()->set_name(Name);
  if (auto* Memo = dynamic_cast<TKTMemo*>(Control.get_parent()))
    Memo->get_accessible()->set_name(Name);
  Label.set_xalign(0.0F);
  Label.set_yalign(0.0F);
}

void MakeDefaultButton(Gtk::Button& Button) {
  Button.set_can_default(true);
  Button.grab_default();
}

bool IsBlank(const std::string& Text) {
  // The explicit string_view conversion selects the other overload rather than calling this
  // function again.
  return IsBlank(std::string_view(Text));
}
