// The window's keys beyond its menus: the accelerators of the actions without a menu item, the
// pointer's back and forward buttons, the way through the visited pages, and the keyboard
// shortcuts window that lists every key.
#include <gtk/gtk.h>

#include <algorithm>

#include "ui/KeyList.h"
#include "ui/Main.h"
#include "ui/Mnemonic.h"
#include "ui/ShortcutsWindow.h"

namespace {

// The buttons that pointers with side buttons send for back and forward.
constexpr guint BackButton = 8;
constexpr guint ForwardButton = 9;

// What the tree itself answers (tvStructKeyPress, and its popup-menu signal).
const TKTShortcutRow TreeKeys[] = {
    {"Software tree", "Open the selected software", "Return"},
    {"Software tree", "Delete the selected software", "Delete"},
    {"Software tree", "Menu of the selected software", "<Shift>F10 Menu"},
};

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
  const TKTKey Pressed(
      gdk_keyval_to_lower(Key),
      static_cast<Gdk::ModifierType>(Modifiers & gtk_accelerator_get_default_mod_mask()));
  for (const TKTFormAction& Action : Actions()) {
    for (const TKTKey& Own : ParseKeys(Action.ShortCut)) {
      if (Own != Pressed) continue;
      (Form->*Action.Execute)();
      return TRUE;
    }
  }
  return FALSE;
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
