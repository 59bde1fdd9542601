// The main window's place, keys and accessibility in a real X window with the real WebKit
// view, on real database and settings files.
#include <atk/atk.h>
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtkmm/shortcutsshortcut.h>
#include <gtkmm/shortcutswindow.h>

#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/KeyValueUtility.h"
#include "browser/CommandUrls.h"
#include "support/UiTestSupport.h"
#include "ui/About.h"
#include "ui/AddSoftware.h"
#include "ui/EditItem.h"
#include "ui/EditVersion.h"
#include "ui/Main.h"
#include "ui/WindowPlacement.h"

namespace {

// The fixture adds one helper to the shared main-form test setup; each test opens its own window
// with OpenWindow, except the shortcuts test.
class WindowTest : public MainFormTest {
 protected:
  // Only the first index of the selected row's path is read, so a selected child row would report
  // its top-level parent's index; -1 when nothing is selected.
  static int SelectedRow(TKwMainForm& Form) {
    auto Iter = Form.tvStruct.get_selection()->get_selected();
    return Iter ? Form.FTreeStore->get_path(Iter)[0] : -1;
  }
};

TEST_F(WindowTest, TheNextWindowOpensAsTheLastOneWasClosed) {
  AddSoftware("First");
  const std::int32_t Second = AddSoftware("Second");
  const std::int32_t Version = AddVersion(Second, "1.0", "One");
  // As a window left unmaximised stored it.
  TKCRegistryKeyValue::SetKeyValue("WindowMaximized", "False", true);
  TKCRegistryKeyValue::SetKeyValue("WindowWidth", "1000", true);
  TKCRegistryKeyValue::SetKeyValue("WindowHeight", "700", true);

  // The window reads the stored 1000 by 700 unmaximised size on opening.
  TKwMainForm& Before = OpenWindow();
  EXPECT_FALSE(Before.is_maximized());
  int Width = 0;
  int Height = 0;
  Before.get_size(Width, Height);
  EXPECT_EQ(1000, Width);
  EXPECT_EQ(700, Height);
  Before.resize(900, 650);
  // Resizing takes effect only once the window manager answers, so the wait keeps the close from
  // saving the old width of 1000.
  ASSERT_TRUE(PumpUntil([&] { return Before.CurrentPlacement().Width == 900; }));
  // The pane position of 300 is later expected back both as the position and as the left panel's
  // allocated width.
  Before.pnlClient.set_position(300);
  Before.tvStruct.get_selection()->select(Gtk::TreePath("1"));
  const std::string Page = ItemsPageUrl(Second, Version);
  ::MarkPage(Before.chrmInterface);
  Before.chrmInterface.Load(Page);
  ASSERT_TRUE(::WaitForPage(Before.chrmInterface, Page));
  // The close saves the placement and the shown address; the pump lets that finish before the
  // settings are read.
  Before.close();
  PumpFor(0.2);
  FOwn.reset();
  // The items page only reads data, so its address is kept to be reopened.
  EXPECT_EQ(Page, TKCRegistryKeyValue::GetKeyValue("LastPage"));

  // A second window must bring back the 900 by 650 size, the 300 pane, the selection of row 1
  // ("Second") and the items page.
  TKwMainForm& After = OpenWindow();
  EXPECT_FALSE(After.is_maximized());
  After.get_size(Width, Height);
  EXPECT_EQ(900, Width);
  EXPECT_EQ(650, Height);
  EXPECT_EQ(300, After.pnlClient.get_position());
  EXPECT_EQ(300, After.pnlLeft.get_allocated_width());
  EXPECT_EQ(1, SelectedRow(After));
  EXPECT_TRUE(::WaitForPage(After.chrmInterface, Page));
}

// With no stored settings the window opens maximised, with the pane at 217 and the start page.
TEST_F(WindowTest, AFirstStartIsMaximisedAndClosingMaximisedIsKept) {
  TKwMainForm& First = OpenWindow();
  EXPECT_TRUE(First.is_maximized());
  EXPECT_EQ(217, First.pnlClient.get_position());
  EXPECT_TRUE(::WaitForPage(First.chrmInterface, "files://Res/Index.html"));
  First.close();
  PumpFor(0.2);
  EXPECT_EQ("True", TKCRegistryKeyValue::GetKeyValue("WindowMaximized"));
  // The start page and no selection leave nothing to reopen.
  EXPECT_FALSE(TKCRegistryKeyValue::HasKey("LastPage"));
  EXPECT_FALSE(TKCRegistryKeyValue::HasKey("LastSoftwareID"));
}

TEST_F(WindowTest, OnlyPagesThatChangeNothingAreReopenedAndDamagedValuesAreIgnored) {
  struct TCase {
    std::string Url;
    bool Reopened;
  };
  // Only the versions and items pages are reopened; command addresses, the start page, another
  // site and an empty value all read back as "".
  const TCase Cases[] = {
      {VersionsPageUrl(3), true},
      {ItemsPageUrl(3, 4), true},
      {CommandUrl("DeleteItem", "SoftwareID=3&VersionID=4&ItemID=5"), false},
      {CommandUrl("AddSoftware"), false},
      {CommandUrl("GetSoftwareVersionItems", "SoftwareID=3"), false},
      {"files://Res/Index.html", false},
      {"https://example.org/", false},
      {"", false},
  };
  for (const TCase& Case : Cases) {
    TKCRegistryKeyValue::SetKeyValue("LastPage", Case.Url, true);
    EXPECT_EQ(Case.Reopened ? Case.Url : "", ReadWindowPlacement().Page) << Case.Url;
  }
  // Negative, non-numeric, empty, too large for an int and zero values each read back as a width
  // of 0 and no software ID; the height is valid, so only the bad width can cause the 0.
  for (const char* Bad : {"-5", "12px", "", "99999999999", "0"}) {
    TKCRegistryKeyValue::SetKeyValue("WindowWidth", Bad, true);
    TKCRegistryKeyValue::SetKeyValue("WindowHeight", "700", true);
    TKCRegistryKeyValue::SetKeyValue("TreeWidth", Bad, true);
    TKCRegistryKeyValue::SetKeyValue("LastSoftwareID", Bad, true);
    const TKTWindowPlacement Placement = ReadWindowPlacement();
    EXPECT_EQ(0, Placement.Width) << Bad;
    EXPECT_EQ(0, Placement.TreeWidth) << Bad;
    EXPECT_FALSE(Placement.SoftwareID) << Bad;
  }
}

// The badges are counted once the first page has loaded, not before it is asked for.
TEST_F(WindowTest, ANewWindowCountsTheOpenItemsAfterItsFirstPage) {
  const std::int32_t Busy = AddSoftware("Busy");
  const std::int32_t Version = AddVersion(Busy, "1.0", "One");
  // One unfinished item under "Busy", so its badge should read "1" once the first page is up.
  AddItem(Busy, Version, "waiting");
  TKwMainForm& Form = OpenWindow();
  ASSERT_TRUE(::WaitForPage(Form.chrmInterface, "files://Res/Index.html"));
  const auto Badge = [&] {
    return Glib::ustring((*Form.FTreeStore->children()[0])[Form.FTreeStore->Columns.Open]);
  };
  EXPECT_TRUE(PumpUntil([&] { return Badge() == "1"; }, 5.0)) << Badge();
}

TEST_F(WindowTest, ALongNameCutOffByTheTreeShowsItWholeAsATooltip) {
  AddSoftware("Tide");
  const std::string Long = "Harbour chart viewer with tide tables, buoys and every berth";
  AddSoftware(Long);
  TKwMainForm& Form = OpenWindow();
  // At 150 pixels "Tide" fits and the long name is cut off, so only row 1 yields a name for the
  // tooltip.
  Form.pnlClient.set_position(150);
  PumpFor(0.3);
  EXPECT_FALSE(Form.CutOffName(Gtk::TreePath("0")));
  EXPECT_EQ(Long, Form.CutOffName(Gtk::TreePath("1")).value_or(""));
  // Wide enough, the name shows whole and needs no tooltip.
  Form.resize(1800, 700);
  // At 1000 pixels both names fit and CutOffName gives no value.
  Form.pnlClient.set_position(1000);
  PumpFor(0.3);
  EXPECT_FALSE(Form.CutOffName(Gtk::TreePath("1")));
}

TEST_F(WindowTest, AltArrowsAndThePointersSideButtonsGoThroughTheVisitedPagesAndF5Reloads) {
  const std::int32_t Software = AddSoftware("Tide");
  const std::int32_t Version = AddVersion(Software, "1.0", "One");
  TKwMainForm& Form = OpenWindow();
  const std::string Start = "files://Res/Index.html";
  const std::string Versions = VersionsPageUrl(Software);
  const std::string Items = ItemsPageUrl(Software, Version);
  ASSERT_TRUE(::WaitForPage(Form.chrmInterface, Start));
  // Two visits after the start page give a back history of start, versions, items.
  for (const std::string& Url : {Versions, Items}) {
    ::MarkPage(Form.chrmInterface);
    Form.chrmInterface.Load(Url);
    ASSERT_TRUE(::WaitForPage(Form.chrmInterface, Url));
  }
  GtkWidget* Window = GTK_WIDGET(Form.gobj());
  // Each press leaves the page shown marked: only the page it leads to answers the wait.
  const auto Press = [&](guint Key) {
    ::MarkPage(Form.chrmInterface);
    // GDK_MOD1_MASK is Alt, so these are Alt+Left and Alt+Right.
    SendKey(Window, Key, GDK_MOD1_MASK);
  };
  Press(GDK_KEY_Left);
  EXPECT_TRUE(::WaitForPage(Form.chrmInterface, Versions));
  Press(GDK_KEY_Left);
  EXPECT_TRUE(::WaitForPage(Form.chrmInterface, Start));
  // Nothing before the first page: the page stays, the same document.
  Press(GDK_KEY_Left);
  // No load follows, so the wait is a fixed pump, and the surviving mark shows the document was
  // never replaced.
  PumpFor(0.5);
  EXPECT_TRUE(::MarkedPageIs(Form.chrmInterface, Start));
  Press(GDK_KEY_Right);
  EXPECT_TRUE(::WaitForPage(Form.chrmInterface, Versions));

  // The side buttons over the page and over the tree.
  GdkWindow* Page = gtk_widget_get_window(Form.chrmInterface.Widget());
  ::MarkPage(Form.chrmInterface);
  // Pointer button 9 is the forward side button and 8 the back one; they are sent over the page's
  // own GdkWindow and over the tree's bin window.
  SendButton(Page, 200, 200, 9);
  EXPECT_TRUE(::WaitForPage(Form.chrmInterface, Items));
  ::MarkPage(Form.chrmInterface);
  SendButton(Form.tvStruct.get_bin_window()->gobj(), 20, 20, 8);
  EXPECT_TRUE(::WaitForPage(Form.chrmInterface, Versions));

  // F5 loads the page again: what the page held in memory (the mark) is gone, the address
  // stays.
  ::MarkPage(Form.chrmInterface);
  // F5 reloads the same address; the wait succeeds only because the reload drops the mark.
  SendKey(Window, GDK_KEY_F5);
  EXPECT_TRUE(::WaitForPage(Form.chrmInterface, Versions));
}

// The title and keys of every shortcut the window lists.
std::set<std::pair<std::string, std::string>> ListedShortcuts(Gtk::Widget& Widget) {
  // Walks the widget tree depth-first, collecting a title and accelerator pair from each shortcut
  // widget; merge moves each child's pairs in, and pairs seen twice are kept once.
  std::set<std::pair<std::string, std::string>> Listed;
  if (auto* Shortcut = dynamic_cast<Gtk::ShortcutsShortcut*>(&Widget))
    Listed.emplace(Shortcut->property_title().get_value(),
                   Shortcut->property_accelerator().get_value());
  if (auto* Container = dynamic_cast<Gtk::Container*>(&Widget)) {
    for (Gtk::Widget* Child : Container->get_children()) Listed.merge(ListedShortcuts(*Child));
  }
  return Listed;
}

// Returns the first visible shortcuts window among the top-level windows, or nullptr, so callers
// can wait both for it to appear and for it to go.
Gtk::ShortcutsWindow* ShownShortcutsWindow() {
  for (Gtk::Window* Window : Gtk::Window::list_toplevels()) {
    auto* Shortcuts = dynamic_cast<Gtk::ShortcutsWindow*>(Window);
    if (Shortcuts && Shortcuts->get_visible()) return Shortcuts;
  }
  return nullptr;
}

TEST_F(WindowTest, CtrlQuestionMarkAndCtrlF1ListEveryKeyOfTheWindow) {
  // The process's own window, as the program has one (a main window made after another one
  // that had shown its shortcuts window draws GTK warnings).
  TKwMainForm& Form = SharedMainForm();
  for (guint Key : {GDK_KEY_question, GDK_KEY_F1}) {
    SendKey(GTK_WIDGET(Form.gobj()), Key, GDK_CONTROL_MASK);
    ASSERT_TRUE(PumpUntil([] { return ShownShortcutsWindow() != nullptr; }, 5.0)) << Key;
    Gtk::ShortcutsWindow* Shown = ShownShortcutsWindow();
    EXPECT_EQ("Keyboard shortcuts", Shown->get_title());
    const auto Listed = ListedShortcuts(*Shown);
    // An action counts as listed when any entry has exactly its ShortCut string as accelerator,
    // whatever the entry's title, so both must spell the keys the same way.
    for (const TKTFormAction& Action : TKwMainForm::Actions()) {
      if (Action.ShortCut.empty()) continue;
      bool Found = false;
      for (const auto& [Title, Keys] : Listed) Found = Found || Keys == Action.ShortCut;
      EXPECT_TRUE(Found) << Action.Name;
    }
    EXPECT_TRUE(Listed.count({"Back", "<Alt>Left"}));
    EXPECT_TRUE(Listed.count({"Delete the selected software", "Delete"}));
    // The items page's daily commands.
    EXPECT_TRUE(Listed.count({"New item", "<Control><Shift>n"}));
    EXPECT_TRUE(Listed.count({"Chosen items to Bug", "<Alt>2"}));
    EXPECT_TRUE(Listed.count({"Chosen items to Finished", "<Alt>6"}));
    // Escape closes it; the next key shows it again.
    SendKey(GTK_WIDGET(Shown->gobj()), GDK_KEY_Escape);
    EXPECT_TRUE(PumpUntil([] { return ShownShortcutsWindow() == nullptr; }, 5.0));
  }
}

// Every focusable control below Object that has no accessible name, as "role (widget type)".
void CollectUnnamed(AtkObject* Object, std::vector<std::string>& Unnamed) {
  // The state set is a new reference and is released once the focusable and visible flags have
  // been read; a missing set counts as not focusable.
  AtkStateSet* States = atk_object_ref_state_set(Object);
  const bool Focusable = States != nullptr &&
                         atk_state_set_contains_state(States, ATK_STATE_FOCUSABLE) &&
                         atk_state_set_contains_state(States, ATK_STATE_VISIBLE);
  if (States != nullptr) g_object_unref(States);
  const char* Name = atk_object_get_name(Object);
  // A null or empty name counts as unnamed; the widget type comes only from GTK accessibles, else
  // "?".
  if (Focusable && (Name == nullptr || *Name == '\0')) {
    GtkWidget* Widget =
        GTK_IS_ACCESSIBLE(Object) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(Object)) : nullptr;
    Unnamed.push_back(std::string(atk_role_get_name(atk_object_get_role(Object))) + " (" +
                      (Widget != nullptr ? G_OBJECT_TYPE_NAME(Widget) : "?") + ")");
  }
  // A list's cells are its rows' parts, read out with the list's own name; not controls.
  const AtkRole Role = atk_object_get_role(Object);
  // The table itself is checked above (the tree must carry the name "Software"), but its cells are
  // not walked.
  if (Role == ATK_ROLE_TREE_TABLE || Role == ATK_ROLE_TABLE) return;
  const int Count = atk_object_get_n_accessible_children(Object);
  for (int I = 0; I < Count; ++I) {
    // Each child is a new reference, released after the recursion; null children are skipped.
    AtkObject* Child = atk_object_ref_accessible_child(Object, I);
    if (Child == nullptr) continue;
    CollectUnnamed(Child, Unnamed);
    g_object_unref(Child);
  }
}

std::vector<std::string> UnnamedControls(Gtk::Widget& Window) {
  std::vector<std::string> Unnamed;
  CollectUnnamed(Window.get_accessible()->gobj(), Unnamed);
  return Unnamed;
}

TEST_F(WindowTest, EveryFocusableControlHasAnAccessibleName) {
  AddSoftware("Tide");
  TKwMainForm& Form = OpenWindow();
  EXPECT_EQ("Software", std::string(atk_object_get_name(Form.tvStruct.get_accessible()->gobj())));
  EXPECT_EQ(std::vector<std::string>{}, UnnamedControls(Form));

  TKTSoftware Software;
  TfrmSoftwareAction SoftwareForm(Software, acAdd);
  TFrmEditVersion VersionForm{TKTVersion()};
  TFrmEditItem ItemForm{TKTItem()};
  TFrmAbout About;
  // Each dialog is shown alone, checked once mapped, and hidden before the next; the mapped wait's
  // result is not checked, so the accessible check runs even after a timeout.
  for (TKwFormDialog* Dialog :
       std::initializer_list<TKwFormDialog*>{&SoftwareForm, &VersionForm, &ItemForm, &About}) {
    Dialog->show();
    PumpUntil([&] { return Dialog->get_mapped(); }, 5.0);
    EXPECT_EQ(std::vector<std::string>{}, UnnamedControls(*Dialog)) << Dialog->get_title();
    Dialog->hide();
  }
}

// The luminance (0 dark to 1 light, roughly) of the background GTK draws Widget on.
double BackgroundLightness(Gtk::Widget& Widget) {
  GdkRGBA* Colour = nullptr;
  gtk_style_context_get(Widget.get_style_context()->gobj(), GTK_STATE_FLAG_NORMAL,
                        "background-color", &Colour, nullptr);
  // A plain average of the red, green and blue parts, each 0 to 1, not a weighted luminance; the
  // page's light background of 245, 246, 248 would give about 0.96. Without a colour the result is
  // -1.
  const double Lightness = Colour ? (Colour->red + Colour->green + Colour->blue) / 3 : -1;
  gdk_rgba_free(Colour);
  return Lightness;
}

TEST_F(WindowTest, ADarkDesktopDarkensThePagesAndTheTreeAndALightOneBrightensThem) {
  TKwMainForm& Form = OpenWindow();
  ASSERT_TRUE(::WaitForPage(Form.chrmInterface, "files://Res/Index.html"));
  auto PageBackground = [&] {
    return EvalInPage(Form.chrmInterface, "getComputedStyle(document.body).backgroundColor");
  };
  EXPECT_EQ("rgb(245, 246, 248)", PageBackground());
  EXPECT_GT(BackgroundLightness(Form.tvStruct), 0.8);

  GtkSettings* Settings = gtk_settings_get_default();
  // The default settings are shared by the whole test process, so the dark preference is read
  // while set and turned off again before the results are checked.
  g_object_set(Settings, "gtk-application-prefer-dark-theme", TRUE, nullptr);
  const bool PageDark = PumpUntil([&] { return PageBackground() == "rgb(21, 24, 29)"; }, 10.0);
  const double TreeDark = BackgroundLightness(Form.tvStruct);
  g_object_set(Settings, "gtk-application-prefer-dark-theme", FALSE, nullptr);
  EXPECT_TRUE(PageDark) << PageBackground();
  EXPECT_LT(TreeDark, 0.3);
  // Turning the preference off must bring the light page and tree back.
  EXPECT_TRUE(PumpUntil([&] { return PageBackground() == "rgb(245, 246, 248)"; }, 10.0));
  EXPECT_GT(BackgroundLightness(Form.tvStruct), 0.8);
}

}  // namespace
