// Choosing the database in the real window: File > "Use a shared database..." asks in its
// real dialog, answered with keys; a bad address keeps the dialog up with the reason, a
// server that cannot be reached leaves the file open and nothing stored; "Use a database
// file..." goes back to the file. The title and the status bar name the database in use.
#include <gdk/gdk.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "data/DataBaseAddress.h"
#include "data/Store.h"
#include "data/sqlite/DataBase.h"
#include "support/GuiEvents.h"
#include "support/UiTestSupport.h"
#include "ui/DataBaseAddressDialog.h"
#include "ui/Main.h"
#include "ui/ModalResult.h"
#include "ui/Prompts.h"
#include "ui/ServerPasswordDialog.h"

namespace {

// The address dialog while one is shown.
TKwDataBaseAddressDialog* ShownAddressDialog() {
  for (Gtk::Window* Window : Gtk::Window::list_toplevels()) {
    auto* Dialog = dynamic_cast<TKwDataBaseAddressDialog*>(Window);
    if (Dialog != nullptr && Dialog->get_mapped()) return Dialog;
  }
  return nullptr;
}

void TypeText(Gtk::Window& Window, const std::string& Text) {
  for (const char Char : Text) SendKey(GTK_WIDGET(Window.gobj()), gdk_unicode_to_keyval(Char));
}

// Each time the dialog shows, the next of Answers is given it with keys; what the dialog
// showed then (its entry and its error) is kept.
struct TDialogDriver {
  std::vector<std::function<void(TKwDataBaseAddressDialog&)>> Answers;
  std::vector<std::string> Entries;
  std::vector<std::string> Errors;
  TKwDataBaseAddressDialog* Last = nullptr;
  sigc::connection Timer;

  TDialogDriver() {
    Timer = Glib::signal_timeout().connect(
        [this] {
          TKwDataBaseAddressDialog* Dialog = ShownAddressDialog();
          if (Dialog == nullptr || Dialog == Last) return true;
          // One answer per showing: the dialog hides between two.
          if (Last == nullptr) Dialog->signal_unmap().connect([this] { Last = nullptr; });
          Last = Dialog;
          if (Entries.size() >= Answers.size()) {
            // A showing no answer was meant for: the test fails instead of waiting forever.
            ADD_FAILURE() << "the address dialog showed once more";
            Dialog->response(mrCancel);
            return true;
          }
          Entries.push_back(Dialog->edtAddress.get_text());
          Errors.push_back(Dialog->lblError.get_visible() ? Dialog->lblError.get_text() : "");
          Answers[Entries.size() - 1](*Dialog);
          return true;
        },
        50);
  }
  ~TDialogDriver() { Timer.disconnect(); }
};

class DataBaseChoiceTest : public MainFormTest {
 protected:
  std::string TitleFor(const std::string& Name) { return std::string("Ordwell - ") + Name; }
};

TEST_F(DataBaseChoiceTest, ASharedDataBaseIsAskedForCheckedAndTriedAndTheFileStays) {
  TKwMainForm& Window = OpenWindow();
  const std::string File = GetDataBaseFileName();
  EXPECT_EQ(Window.get_title(), TitleFor(File));
  EXPECT_EQ(Window.lblDataBase.get_text(), File);
  AddSoftware("Kept");
  Window.RefreshSoftwareTree();
  SetModalHook({});

  TDialogDriver Driver;
  const auto Key = [](guint Keyval, guint State = 0) {
    return [Keyval, State](TKwDataBaseAddressDialog& Dialog) {
      SendKey(GTK_WIDGET(Dialog.gobj()), Keyval, State);
    };
  };
  Driver.Answers = {
      // Another scheme, entered with Enter: the dialog stays with the reason.
      [](TKwDataBaseAddressDialog& Dialog) {
        TypeText(Dialog, "mysql://h/db");
        SendKey(GTK_WIDGET(Dialog.gobj()), GDK_KEY_Return);
      },
      // The text is replaced and OK pressed by its access key.
      [](TKwDataBaseAddressDialog& Dialog) {
        SendKey(GTK_WIDGET(Dialog.gobj()), GDK_KEY_a, GDK_CONTROL_MASK);
        TypeText(Dialog, "postgresql://ann:hunter2@127.0.0.1:1/team");
        SendKey(GTK_WIDGET(Dialog.gobj()), GDK_KEY_o, GDK_MOD1_MASK);
      },
      // Escape cancels: nothing is tried.
      Key(GDK_KEY_Escape),
  };
  Window.actUseSharedDataBaseExecute();
  ASSERT_EQ(Driver.Entries.size(), 2u);
  EXPECT_EQ(Driver.Entries[0], "");
  EXPECT_EQ(Driver.Errors[0], "");
  EXPECT_EQ(Driver.Entries[1], "mysql://h/db");
  EXPECT_EQ(Driver.Errors[1],
            "The scheme \"mysql\" is not PostgreSQL's: give postgresql://HOST/DATABASE or "
            "service=NAME");
  // The refusal names the server without its password; the file stays open and chosen.
  ASSERT_EQ(FBoxes.size(), 1u);
  EXPECT_EQ(FBoxes[0].Type, Gtk::MESSAGE_ERROR);
  EXPECT_NE(FBoxes[0].Text.find("The database postgresql://ann@127.0.0.1:1/team was not opened: "
                                "Ordwell could not connect to the database"),
            std::string::npos)
      << FBoxes[0].Text;
  EXPECT_EQ(FBoxes[0].Text.find("hunter2"), std::string::npos);
  EXPECT_TRUE(DataStore().IsOpen());
  EXPECT_EQ(Softwares().size(), 1u);
  EXPECT_TRUE(StoredDataBaseAddress().IsFile());
  EXPECT_EQ(Window.get_title(), TitleFor(File));

  Window.actUseSharedDataBaseExecute();
  EXPECT_EQ(Driver.Entries.size(), 3u);
  EXPECT_EQ(FBoxes.size(), 1u);
  EXPECT_TRUE(StoredDataBaseAddress().IsFile());
}

TEST_F(DataBaseChoiceTest, UseADataBaseFileFromTheMenuClearsTheStoredChoice) {
  TKwMainForm& Window = OpenWindow();
  AddSoftware("Kept");
  // As a start with a stored server left it, before this window went back to the file.
  StoreDataBaseAddress(TKTDataBaseAddress::Parse("service=team"));
  SendKey(GTK_WIDGET(Window.gobj()), GDK_KEY_f, GDK_MOD1_MASK);
  ASSERT_TRUE(PumpUntil(
      [] {
        for (Gtk::Window* Popup : Gtk::Window::list_toplevels())
          if (Popup->get_window_type() == Gtk::WINDOW_POPUP && Popup->get_mapped()) return true;
        return false;
      },
      5.0));
  for (Gtk::Window* Popup : Gtk::Window::list_toplevels()) {
    if (Popup->get_window_type() == Gtk::WINDOW_POPUP && Popup->get_mapped())
      SendKey(GTK_WIDGET(Popup->gobj()), GDK_KEY_u);
  }
  EXPECT_TRUE(PumpUntil([] { return StoredDataBaseAddress().IsFile(); }, 5.0));
  EXPECT_TRUE(FBoxes.empty());
  EXPECT_TRUE(DataStore().IsOpen());
  EXPECT_EQ(Softwares().size(), 1u);
  EXPECT_EQ(Window.get_title(), TitleFor(GetDataBaseFileName()));
  EXPECT_EQ(Window.lblDataBase.get_text(), GetDataBaseFileName());
}

// The password question with real keys: the entry shows no character of what is typed,
// the check box is reached by its access key, Enter answers OK and Escape cancels.
TEST_F(DataBaseChoiceTest, ThePasswordIsAskedMaskedAndKeptOnlyWhenAskedTo) {
  SetModalHook({});
  const TKTDataBaseAddress Server = TKTDataBaseAddress::Parse("postgresql://ann@h/team");
  std::vector<std::string> Questions;
  bool Masked = true;
  int Step = 0;
  TKwServerPasswordDialog* Last = nullptr;
  sigc::connection Timer = Glib::signal_timeout().connect(
      [&] {
        TKwServerPasswordDialog* Dialog = nullptr;
        for (Gtk::Window* Window : Gtk::Window::list_toplevels()) {
          auto* Shown = dynamic_cast<TKwServerPasswordDialog*>(Window);
          if (Shown != nullptr && Shown->get_mapped()) Dialog = Shown;
        }
        if (Dialog == nullptr || Dialog == Last) return true;
        Last = Dialog;
        if (Step >= 2) {
          ADD_FAILURE() << "the password dialog showed once more";
          Dialog->response(mrCancel);
          return true;
        }
        GtkWidget* Widget = GTK_WIDGET(Dialog->gobj());
        if (Step++ == 0) {
          TypeText(*Dialog, "s3cret");
          Masked = !Dialog->edtPassword.get_visibility();
          SendKey(Widget, GDK_KEY_r, GDK_MOD1_MASK);
          // The access key moved the focus to the box; Alt+P brings it back to the entry.
          SendKey(Widget, GDK_KEY_p, GDK_MOD1_MASK);
          SendKey(Widget, GDK_KEY_Return);
        } else {
          TypeText(*Dialog, "other");
          SendKey(Widget, GDK_KEY_Escape);
        }
        return true;
      },
      50);
  const std::optional<TKTTypedPassword> Typed = AskServerPassword(Form, Server);
  Last = nullptr;
  const std::optional<TKTTypedPassword> Cancelled = AskServerPassword(Form, Server);
  Timer.disconnect();
  ASSERT_TRUE(Typed.has_value());
  EXPECT_EQ(Typed->Password, "s3cret");
  EXPECT_TRUE(Typed->Remember);
  EXPECT_TRUE(Masked);
  EXPECT_FALSE(Cancelled.has_value());
}

}  // namespace
