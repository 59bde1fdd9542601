// The database folder dialog, the folder browser and the start-up error box, shown in real
// windows (run under Xvfb) and driven the way a user would: typing, clicking, closing.
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>
#include <stdlib.h>

#include <functional>
#include <memory>

#include "AppTestSupport.h"
#include "app/Init.h"
#include "data/sqlite/DataBase.h"
#include "support/GuiEvents.h"
#include "ui/DirectoryUtility.h"
#include "ui/ModalResult.h"
#include "ui/SelectDataBaseStorePath.h"
#include "ui/StartUpError.h"

namespace {

// Every per-user folder of the process lies in a temporary folder: the file chooser keeps its
// own settings and recent files, never in the user's folders. The data folder is read once per
// process, so all are set when the program loads, before the GUI test main starts GTK.
struct TPrivateHome {
  // Runs during static initialisation, so the folders are set before GTK or the file chooser reads
  // them. HOME is the data folder too, which is why "~" expands to it in the typed-folder test.
  TPrivateHome() {
    setenv("XDG_DATA_HOME", Home.Path().c_str(), 1);
    setenv("HOME", Home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Home.Path() / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (Home.Path() / "cache").c_str(), 1);
  }
  TTempDir Home;
};
// An object at namespace scope, so its constructor runs once per process, before the test main.
const TPrivateHome PrivateHome;
// Tests compare results against this folder as both the data folder and HOME.
const TTempDir* const DataHome = &PrivateHome.Home;

// Runs Action once on the first shown top-level window of type T.
template <class T>
void WhenShown(std::function<void(T&)> Action) {
  // Polls every 20 ms because the window is created inside the call the test makes next; returning
  // false removes the timeout once Action has run.
  Glib::signal_timeout().connect(
      [Action]() {
        for (Gtk::Window* Window : Gtk::Window::list_toplevels()) {
          auto* Typed = dynamic_cast<T*>(Window);
          // get_mapped skips windows that exist but are not on screen yet, so Action sees a
          // laid-out window with real sizes.
          if (Typed && Typed->get_mapped()) {
            Action(*Typed);
            return false;
          }
        }
        // Keeps polling until a matching window is mapped.
        return true;
      },
      20);
}

// Lets the main loop run until Done holds; false when it did not within five seconds.
bool WaitUntil(const std::function<bool()>& Done) {
  // Uses the monotonic clock, so a change to the system time cannot shorten or stretch the five
  // seconds.
  const gint64 Deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (!Done()) {
    if (g_get_monotonic_time() > Deadline) return false;
    // A non-blocking iteration lets pending events, such as the chooser's asynchronous folder
    // change, be handled between checks of Done.
    Glib::MainContext::get_default()->iteration(false);
    g_usleep(1000);
  }
  return true;
}

// Searches Widget and all its descendants, depth first, for a label whose text equals Text
// exactly.
bool HasLabel(Gtk::Widget& Widget, const std::string& Text) {
  if (auto* Label = dynamic_cast<Gtk::Label*>(&Widget); Label && Label->get_text() == Text)
    return true;
  if (auto* Container = dynamic_cast<Gtk::Container*>(&Widget)) {
    for (Gtk::Widget* Child : Container->get_children())
      if (HasLabel(*Child, Text)) return true;
  }
  return false;
}

class FolderDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A dialog the test failed to answer must not hang the run.
    Watchdog = Glib::signal_timeout().connect(
        [] {
          ADD_FAILURE() << "a dialog was left open";
          for (Gtk::Window* Window : Gtk::Window::list_toplevels())
            if (auto* Dialog = dynamic_cast<Gtk::Dialog*>(Window))
              Dialog->response(Gtk::RESPONSE_DELETE_EVENT);
          // Returning true keeps the watchdog armed for dialogs opened by a later step of the same
          // test.
          return true;
        },
        30000);
  }
  void TearDown() override { Watchdog.disconnect(); }

  // The expected default: the data folder plus "Ordwell", with a trailing slash.
  std::string Default() const { return DataHome->Path().string() + "/Ordwell/"; }

  sigc::connection Watchdog;
  TTempDir Temp;
};

TEST_F(FolderDialogTest, DefaultFolderIsTheDataFolderPlusOrdwell) {
  // CSIDL_APPDATA resolves to the private data folder that TPrivateHome set.
  EXPECT_EQ(GetSpecialFolder(CSIDL_APPDATA), DataHome->Path().string());
  EXPECT_EQ(DefaultDatabaseStoreDir(), Default());
}

TEST_F(FolderDialogTest, OpensWithTheDefaultFolderAndReturnsItOnOK) {
  WhenShown<TFrmSelectDatabaseStorePath>([&](TFrmSelectDatabaseStorePath& Dialog) {
    EXPECT_EQ(Dialog.get_title(), "Select Database store path");
    EXPECT_EQ(Dialog.edtStoreDir.get_text(), Default());
    EXPECT_FALSE(Dialog.get_resizable());
    EXPECT_EQ(Dialog.get_focus(), &Dialog.edtStoreDir);
    EXPECT_TRUE(Dialog.btnOK.has_default());
    EXPECT_EQ(Dialog.btnOK.get_label(), "_OK");
    EXPECT_EQ(Dialog.btnSelectPath.get_label(), "...");
    EXPECT_EQ(Dialog.lbl1.get_text(), "Database store directory: ");
    EXPECT_EQ(Dialog.lbl2.get_text(), "Select database store directory");
    // Exact pixel sizes and positions pin the dialog's layout, so a change to its margins, fonts
    // or banner image fails here.
    EXPECT_EQ(Dialog.pnlClient.get_allocated_width(), 574);
    EXPECT_EQ(Dialog.pnlClient.get_allocated_height(), 409);
    EXPECT_EQ(Dialog.pnl1.get_allocated_height(), 89);
    EXPECT_EQ(Dialog.pnl3.get_allocated_height(), 41);
    int X = 0, Y = 0;
    Dialog.edtStoreDir.translate_coordinates(Dialog.pnl2, 0, 0, X, Y);
    EXPECT_EQ(X, 216);
    EXPECT_EQ(Y, 103);
    Dialog.btnOK.translate_coordinates(Dialog.pnl3, 0, 0, X, Y);
    EXPECT_EQ(X, 492);
    EXPECT_EQ(Y, 8);
    // An ASSERT inside the lambda returns from the lambda only, skipping the OK click below.
    ASSERT_TRUE(Dialog.img1.get_pixbuf());
    EXPECT_EQ(Dialog.img1.get_pixbuf()->get_width(), 574);
    EXPECT_EQ(Dialog.img1.get_pixbuf()->get_height(), 89);
    EXPECT_EQ(Dialog.edtStoreDir.get_allocated_width(), 233);
    EXPECT_EQ(Dialog.edtStoreDir.get_allocated_height(), 21);
    EXPECT_EQ(Dialog.btnSelectPath.get_allocated_width(), 30);
    EXPECT_EQ(Dialog.btnSelectPath.get_allocated_height(), 25);
    EXPECT_EQ(Dialog.btnOK.get_allocated_width(), 75);
    EXPECT_EQ(Dialog.btnOK.get_allocated_height(), 25);
    // Clicking OK ends the modal run that SelectDatabaseStoreDir starts below, so its result is
    // the text left in the edit.
    Dialog.btnOK.clicked();
  });
  EXPECT_EQ(SelectDatabaseStoreDir(), Default());
}

TEST_F(FolderDialogTest, BlankFolderKeepsTheDialogOpenWithTheFocusInTheEdit) {
  // Built directly with a start folder, so ShowModal's result and DatabaseStoreDir can be checked
  // apart from SelectDatabaseStoreDir.
  TFrmSelectDatabaseStorePath Dialog("/start/");
  bool StayedOpen = false;
  WhenShown<TFrmSelectDatabaseStorePath>([&](TFrmSelectDatabaseStorePath& Shown) {
    Shown.edtStoreDir.set_text(" \t  ");
    Shown.btnOK.grab_focus();
    Shown.btnOK.clicked();
    // Read right after the click: blank text must leave the dialog visible and move the focus back
    // to the edit from the OK button that had it.
    StayedOpen = Shown.get_visible();
    EXPECT_EQ(Shown.get_focus(), &Shown.edtStoreDir);
    Shown.close();
  });
  // Closing the window answers mrCancel, and the start folder is kept, not the blank text.
  EXPECT_EQ(Dialog.ShowModal(), mrCancel);
  EXPECT_TRUE(StayedOpen);
  EXPECT_EQ(Dialog.DatabaseStoreDir(), "/start/");
}

TEST_F(FolderDialogTest, TypedFolderIsReturnedAsTypedSpacesIncluded) {
  WhenShown<TFrmSelectDatabaseStorePath>([](TFrmSelectDatabaseStorePath& Dialog) {
    Dialog.edtStoreDir.set_text("  /srv/my data  ");
    Dialog.btnOK.clicked();
  });
  // The spaces are kept: only text that is nothing but blanks is treated as empty.
  EXPECT_EQ(SelectDatabaseStoreDir(), "  /srv/my data  ");
}

TEST_F(FolderDialogTest, EnterInTheEditIsOK) {
  WhenShown<TFrmSelectDatabaseStorePath>([](TFrmSelectDatabaseStorePath& Dialog) {
    Dialog.edtStoreDir.set_text("/srv/enter/");
    // activate() is what Enter sends in a Gtk::Entry, so this checks that Enter in the edit acts
    // as OK.
    Dialog.edtStoreDir.activate();
  });
  EXPECT_EQ(SelectDatabaseStoreDir(), "/srv/enter/");
}

TEST_F(FolderDialogTest, CloseBoxReturnsTheDefaultEvenAfterAnotherFolderWasTyped) {
  WhenShown<TFrmSelectDatabaseStorePath>([](TFrmSelectDatabaseStorePath& Dialog) {
    Dialog.edtStoreDir.set_text("/somewhere/else/");
    Dialog.close();
  });
  // Closing drops the typed text: the default comes back, not "/somewhere/else/".
  EXPECT_EQ(SelectDatabaseStoreDir(), Default());
}

TEST_F(FolderDialogTest, FolderPickedInTheBrowserLandsWithTrailingDelimiter) {
  const std::string Picked = (Temp.Path() / "picked").string();
  fs::create_directories(Picked);
  std::string AfterBrowse;
  WhenShown<TFrmSelectDatabaseStorePath>([&](TFrmSelectDatabaseStorePath& Dialog) {
    // Registered inside the outer callback, so polling for the browser starts only once the folder
    // dialog is up; the click below opens it.
    WhenShown<Gtk::FileChooserDialog>([&](Gtk::FileChooserDialog& Browser) {
      EXPECT_EQ(Browser.get_title(), "Please select a folder");
      EXPECT_EQ(Browser.get_action(), Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER);
      EXPECT_TRUE(HasLabel(Browser, "Please select the database store dir"));
      EXPECT_EQ(Browser.get_transient_for(), &Dialog);
      // The chooser opens a folder asynchronously, as a user's double-click would.
      Browser.set_current_folder(Picked);
      // The folder change takes effect later, so the test waits for it before accepting; accepting
      // sooner could return the browser's previous folder.
      EXPECT_TRUE(WaitUntil([&] { return Browser.get_current_folder() == Picked; }));
      Browser.response(Gtk::RESPONSE_ACCEPT);
    });
    // clicked() runs the browser's own modal loop and returns after its response, so the edit can
    // be read at once.
    Dialog.btnSelectPath.clicked();
    AfterBrowse = Dialog.edtStoreDir.get_text();
    Dialog.btnOK.clicked();
  });
  // The picked folder comes back with a slash added, both in the edit and as the dialog's result.
  EXPECT_EQ(SelectDatabaseStoreDir(), Picked + "/");
  EXPECT_EQ(AfterBrowse, Picked + "/");
}

TEST_F(FolderDialogTest, CancelledBrowserLeavesTheEditAsItWas) {
  std::string AfterBrowse;
  WhenShown<TFrmSelectDatabaseStorePath>([&](TFrmSelectDatabaseStorePath& Dialog) {
    Dialog.edtStoreDir.set_text("/kept/as typed");
    WhenShown<Gtk::FileChooserDialog>([&](Gtk::FileChooserDialog& Browser) {
      Browser.set_current_folder(Temp.Path().string());
      // Cancelling, even after moving to another folder, must leave the edit as typed.
      Browser.response(Gtk::RESPONSE_CANCEL);
    });
    Dialog.btnSelectPath.clicked();
    AfterBrowse = Dialog.edtStoreDir.get_text();
    Dialog.close();
  });
  // The close box after a cancelled browse still gives the default.
  EXPECT_EQ(SelectDatabaseStoreDir(), Default());
  EXPECT_EQ(AfterBrowse, "/kept/as typed");
}

// Types Text into the dialog's edit with real key events, replacing what it held (Ctrl+A),
// and presses Enter: the keys a user would press.
void TypeAndPressEnter(TFrmSelectDatabaseStorePath& Dialog, const std::string& Text) {
  // Ctrl+A selects the edit's text, so the typed keys replace it; the keys go to the dialog window
  // and reach the edit that has the focus.
  SendKey(GTK_WIDGET(Dialog.gobj()), GDK_KEY_a, GDK_CONTROL_MASK);
  for (const char Char : Text)
    SendKey(GTK_WIDGET(Dialog.gobj()), gdk_unicode_to_keyval(static_cast<unsigned char>(Char)));
  EXPECT_EQ(Dialog.edtStoreDir.get_text(), Text);
  SendKey(GTK_WIDGET(Dialog.gobj()), GDK_KEY_Return);
}

// Runs the rest of a test in another current folder.
class TCurrentFolder {
 public:
  // FOld is taken before the folder changes, so the destructor can return to it.
  explicit TCurrentFolder(const fs::path& Folder) : FOld(fs::current_path()) {
    fs::current_path(Folder);
  }
  ~TCurrentFolder() { fs::current_path(FOld); }
  TCurrentFolder(const TCurrentFolder&) = delete;
  TCurrentFolder& operator=(const TCurrentFolder&) = delete;

 private:
  fs::path FOld;
};

TEST_F(FolderDialogTest, TypedHomeAndRelativeFoldersAreStoredAbsolute) {
  const fs::path Work = Temp.Path() / "work";
  fs::create_directories(Work);
  // Each case pairs typed text with the absolute folder expected in the settings: "~" expands to
  // HOME, a relative path is taken against Work, and "./here/../there" is normalised to
  // Work/there.
  const struct {
    std::string Typed;
    std::string Stored;
  } Cases[] = {{"~/Tracker", DataHome->Path().string() + "/Tracker"},
               {"~", DataHome->Path().string() + "/"},
               {"rel/data/", Work.string() + "/rel/data/"},
               {"./here/../there", Work.string() + "/there"}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Typed);
    // &Case - Cases is the case's index, giving each case a fresh settings folder so no stored
    // OrdwellDSK carries over from the one before.
    const fs::path ConfigHome = Temp.Path() / ("config" + std::to_string(&Case - Cases));
    setenv("XDG_CONFIG_HOME", ConfigHome.c_str(), 1);
    {
      const TCurrentFolder InWork(Work);
      WhenShown<TFrmSelectDatabaseStorePath>(
          [&](TFrmSelectDatabaseStorePath& Dialog) { TypeAndPressEnter(Dialog, Case.Typed); });
      // The callback is registered first because the test expects InitEnvironment, with no stored
      // folder, to show the dialog and create the database in the folder chosen.
      InitEnvironment();
      // Closes the case's database inside the block, before the next case starts its own.
      CloseDataBase();
    }
    // ReadSetting scopes XDG_CONFIG_HOME itself, so this reads the file that this case's run
    // wrote.
    EXPECT_EQ(ReadSetting(ConfigHome, "OrdwellDSK"), Case.Stored);
    EXPECT_TRUE(fs::is_regular_file(fs::path(Case.Stored) / "ordwell.db"));
    // The typed text is not a folder name: nothing named "~" appears where the program ran.
    EXPECT_FALSE(fs::exists(Work / "~"));
  }
}

TEST_F(FolderDialogTest, StartUpErrorIsAnErrorBoxCaptionedOrdwell) {
  // Another test may leave the variable set; with it unset, the box is shown.
  unsetenv("ORDWELL_NO_DIALOGS");
  bool Shown = false;
  WhenShown<Gtk::MessageDialog>([&](Gtk::MessageDialog& Box) {
    Shown = true;
    EXPECT_EQ(Box.get_title(), "Ordwell");
    EXPECT_EQ(Box.property_message_type().get_value(), Gtk::MESSAGE_ERROR);
    // The message is passed without a final full stop, and the box shows it with one.
    EXPECT_EQ(Box.property_text().get_value(), "The database cannot be opened.");
    EXPECT_TRUE(Box.get_modal());
    // Answering the box ends its modal run, so ShowStartUpError returns.
    Box.response(Gtk::RESPONSE_OK);
  });
  ShowStartUpError("The database cannot be opened", true);
  EXPECT_TRUE(Shown);
}

TEST_F(FolderDialogTest, StartUpErrorGoesToStandardErrorWhenDialogsAreOff) {
  setenv("ORDWELL_NO_DIALOGS", "1", 1);
  testing::internal::CaptureStderr();
  ShowStartUpError("The database cannot be opened", true);
  const std::string Err = testing::internal::GetCapturedStderr();
  // Unset again at once, so later tests in this process see dialogs switched back on.
  unsetenv("ORDWELL_NO_DIALOGS");
  // The prefix "ordwell: ", the message with its full stop added, and the newline from std::endl.
  EXPECT_EQ(Err, "ordwell: The database cannot be opened.\n");
}

}  // namespace
