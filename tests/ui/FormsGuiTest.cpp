// What the window keeps of the work typed and chosen: a text field's own undo keys, the
// question before closing over typed text, the choices made in the real save dialog, the
// question before a restore, the refusal of texts made only of spaces, the help without a
// desktop browser, the shortcuts window and the list pages' keys. Real keys, real dialogs,
// the real WebKit view and real database files.
#include <gdk/gdk.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/shortcutsshortcut.h>
#include <gtkmm/shortcutswindow.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/KeyValueUtility.h"
#include "base/ProgramDir.h"
#include "browser/CommandUrls.h"
#include "data/records/IDataAccess.h"
#include "data/sqlite/DataBase.h"
#include "support/Files.h"
#include "support/SQLiteQuery.h"
#include "support/UiTestSupport.h"
#include "ui/HelpWindow.h"
#include "ui/Main.h"

namespace {

template <class TWindow>
TWindow* ShownWindow() {
  for (Gtk::Window* Window : Gtk::Window::list_toplevels()) {
    auto* Found = dynamic_cast<TWindow*>(Window);
    if (Found && Found->get_mapped()) return Found;
  }
  return nullptr;
}

class FormsTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    if (HasFatalFailure()) return;
    Software = AddSoftware("Chart plotter");
    Version = AddVersion(Software, "1.0", "First light");
    Item = AddItem(Software, Version, "Tide tables");
    Form->RefreshSoftwareTree();
  }
  using MainFormTest::Eval;
  static std::string Eval(TKwMainForm& Window, const std::string& Expression) {
    return EvalInPage(Window.chrmInterface, Expression);
  }
  // Loads Url in Window (the shared one or one of the test's own) and waits for it.
  static void Navigate(TKwMainForm& Window, const std::string& Url) {
    ::MarkPage(Window.chrmInterface);
    Window.chrmInterface.Load(Url);
    ASSERT_TRUE(::WaitForPage(Window.chrmInterface, Url)) << Url;
  }
  // The items page with its add form open, Text typed into the short description by keys.
  static void TypeIntoAddForm(TKwMainForm& Window, std::int32_t SoftwareID, std::int32_t VersionID,
                              const std::string& Text) {
    ASSERT_NO_FATAL_FAILURE(Navigate(Window, ItemsPageUrl(SoftwareID, VersionID)));
    gtk_widget_grab_focus(Window.chrmInterface.Widget());
    Eval(Window, "(DisplayAddItems(), 1)");
    // The keys go where the page's focus is once the form has it.
    ASSERT_TRUE(PumpUntil(
        [&] { return Eval(Window, "document.activeElement.id") == "edtSortDescription"; }, 5.0));
    for (char Char : Text) SendKey(GTK_WIDGET(Window.gobj()), gdk_unicode_to_keyval(Char));
    ASSERT_TRUE(PumpUntil(
        [&] {
          return Eval(Window,
                      "document.activeElement.id + ':' + document.activeElement.value + '|'") ==
                 "edtSortDescription:" + Text + "|";
        },
        5.0));
  }
  void PressControl(guint Key, guint More = 0) {
    SendKey(GTK_WIDGET(Form->gobj()), Key, GDK_CONTROL_MASK | More);
    PumpFor(0.3);
  }
  std::string Dump() const {
    const std::string File = GetDataBaseFileName();
    return DumpRows(File, "software") + DumpRows(File, "versions") + DumpRows(File, "Items");
  }

  std::int32_t Software = 0;
  std::int32_t Version = 0;
  std::int32_t Item = 0;
};

// Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z in a page's field or the search field are the field's: the
// stored change stays and the page keeps what was typed. Outside a field they are the Edit
// menu's.
TEST_F(FormsTest, UndoKeysInATextFieldAreTheFieldsOwn) {
  TKTSoftware Renamed;
  GlobalDataAccess->GetSoftwares()->GetSoftware(Software, Renamed);
  Renamed.SoftwareName = "Log book";
  GlobalDataAccess->GetSoftwares()->UpdateSoftware(Software, Renamed);
  // As the window's own writes do, the change is told to the tree and the Edit menu.
  Form->PageServices().SoftwareListChanged();
  const std::string Changed = Dump();
  ASSERT_NO_FATAL_FAILURE(TypeIntoAddForm(*Form, Software, Version, "Depth"));
  ASSERT_TRUE(PumpUntil([&] { return Form->chrmInterface.EditingText(); }, 5.0));
  PressControl(GDK_KEY_z);
  PressControl(GDK_KEY_y);
  PressControl(GDK_KEY_Z, GDK_SHIFT_MASK);
  EXPECT_EQ(Changed, Dump());
  EXPECT_EQ(ItemsPageUrl(Software, Version) + " false edtSortDescription",
            Eval("location.href + ' ' + document.getElementById('AddItemPanel').hidden + ' ' + "
                 "document.activeElement.id"));

  Form->edtSearch.grab_focus();
  PressControl(GDK_KEY_z);
  EXPECT_EQ(Changed, Dump());

  gtk_widget_grab_focus(Form->chrmInterface.Widget());
  Eval("(document.activeElement.blur(), 1)");
  ASSERT_TRUE(PumpUntil([&] { return !Form->chrmInterface.EditingText(); }, 5.0));
  PressControl(GDK_KEY_z);
  EXPECT_NE(Changed, Dump()) << "outside a field Ctrl+Z takes the change back";
}

// Closing over typed text asks in a real box: Escape keeps the window and the text, Discard
// closes.
TEST_F(FormsTest, ClosingOverTypedTextAsksAndEscapeKeepsEditing) {
  TKwMainForm& Window = OpenWindow();
  ASSERT_NO_FATAL_FAILURE(TypeIntoAddForm(Window, Software, Version, "Half"));
  ASSERT_TRUE(PumpUntil([&] { return Window.chrmInterface.HoldsTypedText(); }, 5.0));
  SetMessageBoxHook({});
  std::string Asked;
  auto Answer = AnswerMessageBoxes([&](Gtk::MessageDialog& Box) {
    Asked = Box.property_text().get_value();
    SendKey(GTK_WIDGET(Box.gobj()), GDK_KEY_Escape);
  });
  SendKey(GTK_WIDGET(Window.gobj()), GDK_KEY_q, GDK_CONTROL_MASK);
  PumpUntil([&] { return !Asked.empty(); }, 5.0);
  PumpFor(0.3);
  Answer.disconnect();
  EXPECT_NE(std::string::npos, Asked.find("discard")) << Asked;
  EXPECT_TRUE(Window.get_visible());
  EXPECT_EQ("Half", Eval(Window, "document.getElementById('edtSortDescription').value"));

  Asked.clear();
  Answer = AnswerMessageBoxes([&](Gtk::MessageDialog& Box) {
    Asked = Box.property_text().get_value();
    SendKey(GTK_WIDGET(Box.gobj()), GDK_KEY_d, GDK_MOD1_MASK);
  });
  SendKey(GTK_WIDGET(Window.gobj()), GDK_KEY_q, GDK_CONTROL_MASK);
  EXPECT_TRUE(PumpUntil([&] { return !Window.get_visible(); }, 5.0));
  Answer.disconnect();
  EXPECT_FALSE(Asked.empty());
}

// A window whose form is empty (or closed) closes without a question.
TEST_F(FormsTest, ClosingWithoutTypedTextAsksNothing) {
  TKwMainForm& Window = OpenWindow();
  ASSERT_NO_FATAL_FAILURE(Navigate(Window, ItemsPageUrl(Software, Version)));
  SendKey(GTK_WIDGET(Window.gobj()), GDK_KEY_q, GDK_CONTROL_MASK);
  EXPECT_TRUE(PumpUntil([&] { return !Window.get_visible(); }, 5.0));
  EXPECT_TRUE(FBoxes.empty());
}

// The notes are a check box of the real save dialog: Escape there writes nothing and asks
// nothing; accepting with the box ticked writes the file with the notes, no question after.
TEST_F(FormsTest, ReleaseNotesChooseTheNotesInTheSaveDialog) {
  GlobalDataAccess->GetVersions()->UpdateVersion(Version, [&] {
    TKTVersion Finished;
    GlobalDataAccess->GetVersions()->GetVersion(Version, Finished);
    Finished.Status = stFinished;
    return Finished;
  }());
  TKTItem Noted;
  GlobalDataAccess->GetItems()->GetItem(Item, Noted);
  Noted.Notes = "Harbour charts too";
  Noted.Status = stFinished;
  GlobalDataAccess->GetItems()->UpdateItem(Item, Noted);
  Form->tvStruct.get_selection()->select(Gtk::TreePath("0"));
  SetSaveDialogHook({});
  const std::string Target = FFolder + "CHANGELOG.md";

  auto Escape = Glib::signal_timeout().connect(
      [] {
        if (auto* Chooser = ShownWindow<Gtk::FileChooserDialog>())
          SendKey(GTK_WIDGET(Chooser->gobj()), GDK_KEY_Escape);
        return true;
      },
      100);
  Form->actReleaseNotesExecute();
  Escape.disconnect();
  EXPECT_FALSE(std::filesystem::exists(Target));
  EXPECT_TRUE(FBoxes.empty());

  int Step = 0;
  auto Accept = Glib::signal_timeout().connect(
      [&] {
        auto* Chooser = ShownWindow<Gtk::FileChooserDialog>();
        if (Chooser == nullptr) return true;
        auto* Notes = dynamic_cast<Gtk::CheckButton*>(Chooser->get_extra_widget());
        if (Step == 0) {
          Chooser->set_current_folder(FFolder);
          EXPECT_NE(nullptr, Notes);
          if (Notes != nullptr) {
            EXPECT_FALSE(Notes->get_active());
            Notes->set_active(true);
          }
        } else if (Step == 5) {
          SendKey(GTK_WIDGET(Chooser->gobj()), GDK_KEY_Return);
        }
        ++Step;
        return true;
      },
      100);
  Form->actReleaseNotesExecute();
  Accept.disconnect();
  EXPECT_TRUE(FBoxes.empty()) << FBoxes.front().Text;
  ASSERT_TRUE(std::filesystem::exists(Target));
  // The box ticked in the dialog adds each item's notes under its line.
  EXPECT_NE(ReadFile(Target).find("Harbour charts too"), std::string::npos) << ReadFile(Target);
}

// Restore asks first in a real box naming the backup's date and rows; Escape keeps the
// database, Yes replaces it.
TEST_F(FormsTest, RestoreAsksFirstNamingWhatTheBackupHolds) {
  const std::string BackUp = FFolder + "saved.db";
  std::filesystem::copy_file(GetDataBaseFileName(), BackUp);
  AddSoftware("Written later");
  Form->RefreshSoftwareTree();
  const std::string Now = Dump();
  SetMessageBoxHook({});
  std::vector<std::string> Asked;
  guint Key = GDK_KEY_Escape;
  auto Answer = AnswerMessageBoxes([&](Gtk::MessageDialog& Box) {
    const std::string Text = Box.property_text().get_value();
    if (Asked.empty() || Asked.back() != Text) Asked.push_back(Text);
    if (Text.starts_with("Replace"))
      SendKey(GTK_WIDGET(Box.gobj()), Key, Key == GDK_KEY_y ? GDK_MOD1_MASK : 0);
    else
      SendKey(GTK_WIDGET(Box.gobj()), GDK_KEY_Return);
  });
  FOpenAnswers = {BackUp};
  Form->actRestoreBackUpExecute();
  ASSERT_EQ(1u, Asked.size());
  EXPECT_NE(std::string::npos, Asked[0].find("holds 1 product, 1 version and 1 item.")) << Asked[0];
  EXPECT_NE(std::string::npos, Asked[0].find("saved on 20")) << Asked[0];
  EXPECT_EQ(Now, Dump());

  Key = GDK_KEY_y;
  FOpenAnswers = {BackUp};
  Form->actRestoreBackUpExecute();
  Answer.disconnect();
  EXPECT_EQ(1u, Softwares().size());
}

// Spaces only are refused at once on the page, with the reason, and by the command handler
// for any other way in; nothing is stored and no error box shows.
TEST_F(FormsTest, TextsOfSpacesAreRefusedOnThePageAndByTheHandler) {
  const std::string Before = Dump();
  ASSERT_NO_FATAL_FAILURE(TypeIntoAddForm(*Form, Software, Version, "x"));
  // Spaces in place of the text typed, and the form sent as its button sends it.
  Eval(
      "(document.getElementById('edtSortDescription').value = '   ', "
      "document.querySelector('#AddItemPanel form').requestSubmit(), 1)");
  const std::string Refusal =
      "Not saved: Type a short description: one made only of spaces is not accepted.";
  EXPECT_TRUE(PumpUntil(
      [&] { return Eval("(document.querySelector('.FormFailure') || {}).textContent") == Refusal; },
      5.0));
  const struct {
    const char* Command;
    const char* Body;
    const char* Reason;
  } Cases[] = {
      {"AddItem", "edtSortDescription=%20%09%20", "Type a short description:"},
      {"AddVersion", "edtVersionString=%20%20&edtVersionName=x", "Type a version:"},
      {"AddVersion", "edtVersionString=2.0&edtVersionName=%20", "Type a name or leave it empty:"},
  };
  for (const auto& Case : Cases) {
    const std::string Ids =
        "&SoftwareID=" + std::to_string(Software) + "&VersionID=" + std::to_string(Version);
    Eval("(window.Answer = '', fetch('" + CommandUrl(Case.Command, "") +
         "', {method: 'POST', headers: {'Content-Type': 'application/x-www-form-urlencoded'}, "
         "body: '" +
         Case.Body + Ids + "'}).then(r => r.text()).then(t => window.Answer = t), 1)");
    EXPECT_TRUE(PumpUntil(
        [&] { return Eval("window.Answer").find(Case.Reason) != std::string::npos; }, 5.0))
        << Case.Body;
  }
  EXPECT_EQ(Before, Dump());
  EXPECT_TRUE(FBoxes.empty());
}

// F1 with no desktop program for the help shows help.htm in a window of the program's own.
TEST_F(FormsTest, HelpWithoutABrowserShowsInTheProgramsOwnView) {
  // Nothing on the test machine opens web addresses. The guide beside the program is one of
  // the test's own, gone after it (other tests need the program without one).
  TKCRegistryKeyValue::SetKeyValue("OrdwellHelpUrl", "http://127.0.0.1:9/help.htm", true);
  const std::string Guide = ProgramDir() + "help.htm";
  ASSERT_FALSE(std::filesystem::exists(Guide));
  WriteFile(Guide,
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Help</title>"
            "</head><body><h2 id=\"pages\">The pages</h2></body></html>");
  struct TRemove {
    std::string Path;
    ~TRemove() { std::filesystem::remove(Path); }
  } Remove{Guide};
  SendKey(GTK_WIDGET(Form->gobj()), GDK_KEY_F1);
  ASSERT_TRUE(PumpUntil([] { return ShownWindow<TKwHelpWindow>() != nullptr; }, 10.0));
  TKwHelpWindow* Help = ShownWindow<TKwHelpWindow>();
  EXPECT_TRUE(PumpUntil(
      [&] {
        return EvalInPage(Help->chrmHelp,
                          "document.readyState + ' ' + !!document.getElementById('pages')") ==
               "complete true";
      },
      10.0));
  EXPECT_TRUE(FBoxes.empty()) << FBoxes.front().Text;
  Help->hide();
}

// Help > Keyboard shortcuts opens on its section, every shortcut shown, at a readable size.
TEST_F(FormsTest, TheShortcutsWindowShowsEverySectionAtOnce) {
  SendKey(GTK_WIDGET(Form->gobj()), GDK_KEY_question, GDK_CONTROL_MASK);
  ASSERT_TRUE(PumpUntil([] { return ShownWindow<Gtk::ShortcutsWindow>() != nullptr; }, 5.0));
  Gtk::ShortcutsWindow* Shown = ShownWindow<Gtk::ShortcutsWindow>();
  PumpFor(0.5);
  EXPECT_EQ("shortcuts", Shown->property_section_name().get_value());
  int Shortcuts = 0;
  int Mapped = 0;
  std::function<void(Gtk::Widget&)> Count = [&](Gtk::Widget& Widget) {
    if (dynamic_cast<Gtk::ShortcutsShortcut*>(&Widget)) {
      ++Shortcuts;
      if (Widget.get_mapped()) ++Mapped;
    }
    if (auto* Container = dynamic_cast<Gtk::Container*>(&Widget))
      for (Gtk::Widget* Child : Container->get_children()) Count(*Child);
  };
  Count(*Shown);
  EXPECT_GT(Shortcuts, 0);
  EXPECT_EQ(Shortcuts, Mapped) << "every shortcut is on the page shown";
  EXPECT_GE(Shown->get_allocated_width(), 800);
  EXPECT_GE(Shown->get_allocated_height(), 500);
  Shown->hide();
}

}  // namespace
