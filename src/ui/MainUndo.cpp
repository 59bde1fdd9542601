// The Edit menu: undo and redo of the changes made in the window this session, named after
// the change they take back.
#include <exception>

#include "data/Store.h"
#include "ui/ErrorDisplay.h"
#include "ui/Main.h"
#include "ui/Mnemonic.h"

namespace {

TKCUndoHistory* WindowHistory() {
  return DataStore().IsOpen() ? DataStore().History() : nullptr;
}

// The history's caption ("Undo Delete Item 'Depth contours'") with its first letter as the
// access key; the change's own "&" are shown as they are.
std::string EditCaption(const std::string& Caption) {
  std::string Escaped = "&";
  for (char Char : Caption) {
    Escaped += Char;
    if (Char == '&') Escaped += '&';
  }
  return MnemonicFromCaption(Escaped);
}

}  // namespace

void TKwMainForm::BuildEditMenu(Gtk::Menu& Edit) {
  FUndoItem = &AddActionItem(Edit, "actUndo");
  FRedoItem = &AddActionItem(Edit, "actRedo");
  // The keys are the text field's own while the keyboard is in one.
  FUndoItem->set_tooltip_text(
      "Takes back the last change stored in this session. While the keyboard is in a text "
      "field, its keys undo the typing there instead.");
  FRedoItem->set_tooltip_text(
      "Does the change taken back again. While the keyboard is in a text field, its keys "
      "redo the typing there instead.");
  Edit.signal_show().connect([this] { UpdateEditMenu(); });
  UpdateEditMenu();
}

void TKwMainForm::UpdateEditMenu() {
  if (FUndoItem == nullptr || FRedoItem == nullptr) return;
  const TKCUndoHistory* History = WindowHistory();
  FUndoItem->set_label(EditCaption(History ? History->UndoCaption() : "Undo"));
  FUndoItem->set_sensitive(History && History->CanUndo());
  FRedoItem->set_label(EditCaption(History ? History->RedoCaption() : "Redo"));
  FRedoItem->set_sensitive(History && History->CanRedo());
}

void TKwMainForm::actUndoExecute() {
  TakeUndoStep(false);
}

void TKwMainForm::actRedoExecute() {
  TakeUndoStep(true);
}

void TKwMainForm::TakeUndoStep(bool Redo) {
  // The steps name rows of the file they were made in.
  const std::string Change = CheckDataBaseFile();
  if (!Change.empty()) {
    ShowErrorMessage(std::string(Redo ? "Nothing was done again: " : "Nothing was undone: ") +
                     Change);
    return;
  }
  TKCUndoHistory* History = WindowHistory();
  if (!History || !(Redo ? History->CanRedo() : History->CanUndo())) return;
  try {
    Redo ? History->Redo() : History->Undo();
  } catch (const std::exception& Error) {
    ShowErrorMessage(Error.what());
  }
  // The tree, the Edit menu and the page shown read the rows again; the user stays where they
  // were (a list page loaded again in place keeps its filters, sort, choice and scroll).
  FPageServices.SoftwareListChanged();
  if (!chrmInterface.CurrentUrl().empty()) chrmInterface.Reload();
}
