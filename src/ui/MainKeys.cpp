// The window's keys beyond its menus: the accelerators of the actions without a menu item, the
// pointer's back and forward buttons, the way through the visited pages, and the keyboard
// shortcuts window that lists every key; and the items page's daily commands, which the page runs.
#include <gtk/gtk.h>

#include <algorithm>
#include <string>

#include "ui/KeyList.h"
#include "ui/Main.h"
#include "ui/Mnemonic.h"
#include "ui/ShortcutsWindow.h"

namespace {

// The buttons that pointers with side buttons send for back and forward.
constexpr guint BackButton = 8;
constexpr guint ForwardButton = 9;

// What the tree itself answers (the software panel's keys, and its popup-menu signal).
const TKTShortcutRow TreeKeys[] = {
    {"Software tree", "Open the selected software", "Return"},
    {"Software tree", "Delete the selected software", "Delete"},
    {"Software tree", "Menu of the selected software", "<Shift>F10 Menu"},
};

// The actions whose keys a text field has for itself (its own undo and redo).
const char* const TextFieldActions[] = {"actUndo", "actRedo"};

}  // namespace

void TKwMainForm::InstallWindowKeys() {
  for (const TKTFormAction& Action : Actions()) {
    if (std::find(FMenuActions.begin(), FMenuActions.end(), Action.Name) != FMenuActions.end())
      continue;
    for (const auto& [Key, Modifiers] : ParseKeys(Action.ShortCut)) {
      // The accelerator group is the window's and goes with it, and the closure with the group.
      GClosure* Closure = g_cclosure_new(G_CALLBACK(&TKwMainForm::WindowKeyPressed), this, nullptr);
      gtk_accel_group_connect(FAccelGroup->gobj(), Key, static_cast<GdkModifierType>(Modifiers),
                              GTK_ACCEL_VISIBLE, Closure);
    }
  }
  // In the capture phase: the window sees the buttons before the page or the tree.
  FPointerButtons = Gtk::GestureMultiPress::create(*this);
  FPointerButtons->set_button(0);
  FPointerButtons->set_propagation_phase(Gtk::PHASE_CAPTURE);
  FPointerButtons->signal_pressed().connect([this](int, double, double) {
    const guint Button = FPointerButtons->get_current_button();
    if (Button != BackButton && Button != ForwardButton) return;
    FPointerButtons->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
    if (Button == BackButton)
      actGoBackExecute();
    else
      actGoForwardExecute();
  });
}

gboolean TKwMainForm::WindowKeyPressed(GtkAccelGroup*, GObject*, guint Key,
                                       GdkModifierType Modifiers, gpointer Data) {
  auto* Form = static_cast<TKwMainForm*>(Data);
  for (const TKTFormAction& Action : Actions()) {
    if (!IsOneOfKeys(Action.ShortCut, Key, Modifiers)) continue;
    (Form->*Action.Execute)();
    return TRUE;
  }
  return FALSE;
}

bool TKwMainForm::KeyboardInTextField() {
  GtkWidget* Focus = gtk_window_get_focus(GTK_WINDOW(gobj()));
  if (Focus == nullptr) return false;
  if (GTK_IS_EDITABLE(Focus) || GTK_IS_TEXT_VIEW(Focus)) return true;
  return Focus == chrmInterface.Widget() && chrmInterface.EditingText();
}

bool TKwMainForm::on_key_press_event(GdkEventKey* Event) {
  // The window's accelerators come before the focused widget; the keys that text fields use
  // for their own undo go to the field first while it has the keyboard, and never on to the
  // Edit menu.
  for (const char* Name : TextFieldActions) {
    if (IsOneOfKeys(FindAction(Name)->ShortCut, Event->keyval, Event->state) &&
        KeyboardInTextField()) {
      gtk_window_propagate_key_event(GTK_WINDOW(gobj()), Event);
      return true;
    }
  }
  return Gtk::ApplicationWindow::on_key_press_event(Event);
}

void TKwMainForm::actFindExecute() {
  edtSearch.grab_focus();
}

void TKwMainForm::actGoBackExecute() {
  chrmInterface.GoBack();
}

void TKwMainForm::actGoForwardExecute() {
  chrmInterface.GoForward();
}

void TKwMainForm::actReloadExecute() {
  chrmInterface.Reload();
}

void TKwMainForm::actShortcutsExecute() {
  if (!FShortcutsWindow) {
    std::vector<TKTShortcutRow> Rows;
    for (const TKTFormAction& Action : Actions()) {
      if (!Action.ShortCut.empty())
        Rows.push_back({Action.Category, PlainCaption(Action.Caption), Action.ShortCut});
    }
    Rows.insert(Rows.end(), std::begin(TreeKeys), std::end(TreeKeys));
    FShortcutsWindow = std::make_unique<TKwShortcutsWindow>(Rows);
    FShortcutsWindow->set_transient_for(*this);
  }
  FShortcutsWindow->present();
}

void TKwMainForm::actNewItemExecute() {
  // The typing goes to the form's field.
  gtk_widget_grab_focus(chrmInterface.Widget());
  chrmInterface.ExecuteJavaScript("window.Ordwell && Ordwell.NewItem && Ordwell.NewItem()", "", 0);
}

void TKwMainForm::SetChosenItems(int Action) {
  chrmInterface.ExecuteJavaScript(
      "window.Ordwell && Ordwell.SetChosen && Ordwell.SetChosen(" + std::to_string(Action) + ")",
      "", 0);
}
