#include "ui/RadioGroup.h"

#include "ui/Mnemonic.h"

TKTRadioGroup::TKTRadioGroup(const std::string& Caption, const std::vector<std::string>& Items)
    : FTitle(MnemonicFromCaption(Caption), true), FRow(Gtk::ORIENTATION_HORIZONTAL) {
  set_label_widget(FTitle);
  FRow.set_homogeneous(true);
  FRow.set_border_width(4);
  for (const std::string& Item : Items) {
    auto Button = std::make_unique<Gtk::RadioButton>(FGroup, Item);
    FRow.pack_start(*Button, Gtk::PACK_EXPAND_WIDGET);
    FButtons.push_back(std::move(Button));
  }
  add(FRow);
  // The title's access key only moves the focus to the selected button, as arrow keys then
  // expect; activating a button's own mnemonic would click it and change the choice.
  FTitle.signal_mnemonic_activate().connect(
      [this](bool) {
        FocusSelected();
        return true;
      },
      false);
  show_all_children();
}

int TKTRadioGroup::ItemIndex() const {
  for (std::size_t I = 0; I < FButtons.size(); ++I) {
    if (FButtons[I]->get_active()) return static_cast<int>(I);
  }
  return -1;
}

void TKTRadioGroup::SetItemIndex(int Index) {
  if (FButtons.empty()) return;
  if (Index < 0) Index = 0;
  if (Index >= Count()) Index = Count() - 1;
  FButtons[Index]->set_active(true);
}

void TKTRadioGroup::FocusSelected() {
  if (FButtons.empty()) return;
  const int Index = ItemIndex();
  FButtons[Index < 0 ? 0 : Index]->grab_focus();
}
