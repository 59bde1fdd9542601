// The main window in a real X window with the real WebKit view, on a real database.
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtkmm/label.h>
#include <gtkmm/menuitem.h>

#include <filesystem>
#include <functional>

#include "base/KeyValueUtility.h"
#include "base/ProgramDir.h"
#include "browser/CommandUrls.h"
#include "browser/OrdwellScheme.h"
#include "data/records/IDataAccess.h"
#include "data/safety/AutoBackUp.h"
#include "data/sqlite/DataBase.h"
#include "support/UiTestSupport.h"
#include "ui/AddSoftware.h"
#include "ui/EditItem.h"
#include "ui/EditVersion.h"
#include "ui/Main.h"

namespace fs = std::filesystem;

namespace {

// Collects one label per child of the menu shell, in the children's order. A child that is not a
// Gtk::MenuItem still adds an empty string, so each label keeps its child's index; the empty
// strings in the expected lists below stand at those positions.
std::vector<std::string> MenuLabels(Gtk::MenuShell& Menu) {
  std::vector<std::string> Labels;
  for (Gtk::Widget* Child : Menu.get_children()) {
    auto* Item = dynamic_cast<Gtk::MenuItem*>(Child);
    Labels.push_back(Item ? std::string(Item->get_label()) : std::string());
  }
  return Labels;
}

// Builds on MainFormTest, which supplies Form and the dialog, box and file-dialog hooks. It adds
// helpers that read the tree store by top-level row index and drive the tree with pointer and key
// events, then pump the main loop so that handlers have run before a test checks.
class MainWindowTest : public MainFormTest {
 protected:
  // Runs before the shared window exists, so the backup-day key already holds today when the
  // window first goes idle.
  void BeforeWindow() override {
    // The shared window's daily backup is due at its first idle, which may come in this test:
    // it would add a file to the backups the tests count.
    TKCRegistryKeyValue::SetKeyValue(AutoBackUpDayKey, TodayText(), true);
  }
  // The base SetUp runs first. After a fatal failure there, Form may not be usable, so the steps
  // that follow are skipped.
  void SetUp() override {
    MainFormTest::SetUp();
    if (HasFatalFailure()) return;
    // The tree shows the software of the page shown: none on the start page.
    ShowStartPage(*Form);
    // Each test starts from the start page with a freshly built tree, and with no row selected
    // (see the -1 checks below).
    Form->RefreshSoftwareTree();
  }

  // Counts only top-level rows. In every expectation below, each software is one such row, in ID
  // order.
  int RowCount() { return static_cast<int>(Form->FTreeStore->children().size()); }
  // Row is not range-checked: children()[Row] must be below RowCount().
  std::string RowText(int Row) {
    return Form->FTreeStore->TextAt(Form->FTreeStore->children()[Row]);
  }
  // value() is taken without a check, so a row that holds no node fails right here rather than
  // giving a wrong ID.
  std::int32_t RowID(int Row) {
    return Form->FTreeStore->NodeAt(Form->FTreeStore->children()[Row]).value().ID;
  }
  // Changes only the selection through the selection object. Unlike ClickRow, it sends no pointer
  // event, and the tests that use it do not expect a page to load.
  void Select(int Row) {
    Form->tvStruct.get_selection()->select(Gtk::TreePath(std::to_string(Row)));
  }
  // Reads the first index of the selected path, or -1 when nothing is selected. The tests use -1
  // for pages that belong to no software.
  int SelectedRow() {
    auto Iter = Form->tvStruct.get_selection()->get_selected();
    return Iter ? Form->FTreeStore->get_path(Iter)[0] : -1;
  }

  // A pointer click on a row of the tree, delivered as the X server's events are.
  void ClickRow(int Row, guint Button) {
    // get_cell_area gives column 0's cell in bin-window coordinates, which is why the click is
    // sent to the bin window and not to the tree view's own window.
    Gdk::Rectangle Area;
    Form->tvStruct.get_cell_area(Gtk::TreePath(std::to_string(Row)), *Form->tvStruct.get_column(0),
                                 Area);
    // Aims 60 pixels right of the cell's left edge, at its vertical middle. The tests pass button
    // 1 for a left click and 3 for a right click.
    ClickAt(Form->tvStruct.get_bin_window()->gobj(), Area.get_x() + 60,
            Area.get_y() + Area.get_height() / 2, Button);
  }

  // Sends the button event, then pumps for 0.3 s so the selection and click handlers have run
  // before the caller checks.
  void ClickAt(GdkWindow* Window, int X, int Y, guint Button) {
    SendButton(Window, X, Y, Button);
    PumpFor(0.3);
  }

  // A key press delivered to the window, which hands it to the focused control.
  void PressKey(guint Key) {
    // Sent to the toplevel, so the key follows whichever control the test focused first with
    // grab_focus.
    SendKey(GTK_WIDGET(Form->gobj()), Key);
    PumpFor(0.2);
  }

  // Answers the next software dialog with Name (OK) and records the name it opened with.
  void AnswerSoftwareDialog(const std::string& Name) {
    // The lambda captures Name by value, because it runs later, when the next dialog is shown
    // modally. It records the prefilled name and the title before overwriting the name. It then
    // presses OK through actOKExecute and returns the dialog's own ModalResult.
    FModal = [this, Name](Gtk::Dialog& Dialog) {
      // A reference dynamic_cast throws std::bad_cast if another kind of dialog opens, so the test
      // fails instead of filling in the wrong form.
      auto& Form = dynamic_cast<TfrmSoftwareAction&>(Dialog);
      FOpenedWith = Form.edtSoftwareName.get_text();
      FOpenedCaption = Form.get_title();
      Form.edtSoftwareName.set_text(Name);
      Form.actOKExecute();
      return Form.ModalResult();
    };
  }

  // The name field as the last answered software dialog opened: empty for Add, and the selected
  // software's name for Modify.
  std::string FOpenedWith;
  // The title of that same dialog, which tells Add ("Add Software") from Modify ("Modify
  // Software").
  std::string FOpenedCaption;
};

// Two software share the name "Alpha" and still get two rows, each with its own ID. The rows
// follow the order of insertion, that is, of ID.
TEST_F(MainWindowTest, TheTreeListsTheSoftwareInIdOrderWithNothingSelected) {
  const std::int32_t A = AddSoftware("Alpha");
  const std::int32_t B = AddSoftware("Beta", stFinished);
  const std::int32_t C = AddSoftware("Alpha");
  Form->RefreshSoftwareTree();
  ASSERT_EQ(3, RowCount());
  EXPECT_EQ("Alpha", RowText(0));
  EXPECT_EQ("Beta", RowText(1));
  EXPECT_EQ("Alpha", RowText(2));
  EXPECT_EQ(A, RowID(0));
  EXPECT_EQ(B, RowID(1));
  EXPECT_EQ(C, RowID(2));
  // The rebuild leaves no row selected.
  EXPECT_EQ(-1, SelectedRow());
  // Row 1 is Beta, stored as stFinished. Its Picture column must hold a 32 by 32 pixbuf.
  Glib::RefPtr<Gdk::Pixbuf> Picture =
      (*Form->FTreeStore->children()[1])[Form->FTreeStore->Columns.Picture];
  ASSERT_TRUE(Picture);
  EXPECT_EQ(32, Picture->get_width());
  EXPECT_EQ(32, Picture->get_height());
  // The left panel's laid-out width must be exactly 217 pixels.
  EXPECT_EQ(217, Form->pnlLeft.get_allocated_width());
}

// The same name in two rows must still open the clicked row's own page, so the page follows the ID
// and not the text.
TEST_F(MainWindowTest, AClickOpensTheVersionsPageButTheKeyboardAloneDoesNot) {
  const std::int32_t First = AddSoftware("First");
  const std::int32_t Second = AddSoftware("First");  // same name, its own page
  AddVersion(Second, "2.0", "Second's version");
  Form->RefreshSoftwareTree();
  // Without this pause, the rows may have no cell area yet, and ClickRow would aim at the wrong
  // place.
  PumpFor(0.3);  // the view lays out its new rows

  // MarkPage comes before each action whose load is then awaited with WaitForPage, so the wait
  // concerns the load that this step starts.
  MarkPage();
  // A left click on row 1 both selects Second and opens its versions page. Its version text must
  // appear in the page body.
  ClickRow(1, 1);
  EXPECT_EQ(1, SelectedRow());
  ASSERT_TRUE(WaitForPage(VersionsPageUrl(Second)));
  EXPECT_NE(std::string::npos, Eval("document.body.innerText").find("Second's version"));

  Form->tvStruct.grab_focus();
  // Arrow keys move the selection only. After half a second the view must still show Second's
  // page, although First is now selected.
  PressKey(GDK_KEY_Up);
  EXPECT_EQ(0, SelectedRow());
  PumpFor(0.5);
  EXPECT_EQ(VersionsPageUrl(Second), Eval("location.href"));

  MarkPage();
  // Return on the focused tree opens the selected row's page, here First's.
  PressKey(GDK_KEY_Return);
  EXPECT_TRUE(WaitForPage(VersionsPageUrl(First)));
}

// Whatever brings a page (a click in the tree, a search result, back and forward), the tree
// selects its software, so that the tree's Delete deletes the software on screen.
TEST_F(MainWindowTest, TheTreeFollowsThePageShownAndDeleteActsOnIt) {
  AddSoftware("Alpha");
  const std::int32_t Beta = AddSoftware("Beta");
  const std::int32_t Version = AddVersion(Beta, "2.0", "Two");
  const std::int32_t Item = AddItem(Beta, Version, "Lighthouse beam");
  Form->RefreshSoftwareTree();
  // Waits for the URL, then up to 5 s for the tree to select Row. Row -1 stands for pages of no
  // software, such as the search page.
  const auto Shows = [&](const std::string& Url, int Row) {
    return WaitForPage(Url) && PumpUntil([&] { return SelectedRow() == Row; }, 5.0);
  };
  PumpFor(0.3);  // the view lays out its new rows
  MarkPage();
  ClickRow(0, 1);
  ASSERT_TRUE(Shows(VersionsPageUrl(RowID(0)), 0));

  // A search result of the other software, opened with the keyboard.
  MarkPage();
  // The search page is loaded straight into the view. It belongs to no software, so the selection
  // must be cleared.
  Form->chrmInterface.Load(SearchPageUrl("lighthouse"));
  EXPECT_TRUE(Shows(SearchPageUrl("lighthouse"), -1)) << SelectedRow();
  // Waits until the page has focused a search hit, so that the Return sent next opens that hit.
  ASSERT_TRUE(PumpUntil([&] { return Eval("document.activeElement.className") == "SearchHit"; }));
  // Focus must be in the web view, or the Return would go to the tree instead.
  gtk_widget_grab_focus(Form->chrmInterface.Widget());
  MarkPage();
  SendKey(Form->chrmInterface.Widget(), GDK_KEY_Return);
  // The hit is Beta's item, so its page must select row 1, Beta.
  const std::string ItemPage = ItemOnPageUrl(Beta, Version, Item);
  EXPECT_TRUE(Shows(ItemPage, 1)) << SelectedRow();

  // Back and forward; a page brought back from the history keeps an older mark.
  const auto Press = [&](guint Key) {
    MarkPage();
    // Alt (GDK_MOD1_MASK) with Left or Right moves back or forward through the view's history.
    SendKey(GTK_WIDGET(Form->gobj()), Key, GDK_MOD1_MASK);
  };
  // The history is versions of row 0, then search, then Beta's item. Two steps back and two
  // forward must each reselect the matching row, or clear the selection on the search page.
  Press(GDK_KEY_Left);
  EXPECT_TRUE(Shows(SearchPageUrl("lighthouse"), -1)) << SelectedRow();
  Press(GDK_KEY_Left);
  EXPECT_TRUE(Shows(VersionsPageUrl(RowID(0)), 0)) << SelectedRow();
  Press(GDK_KEY_Right);
  EXPECT_TRUE(Shows(SearchPageUrl("lighthouse"), -1)) << SelectedRow();
  Press(GDK_KEY_Right);
  EXPECT_TRUE(Shows(ItemPage, 1)) << SelectedRow();

  // Delete in the tree: the software on screen, and no other.
  Form->tvStruct.grab_focus();
  // One Yes is queued for the confirmation box that Delete raises.
  FBoxAnswers = {Gtk::RESPONSE_YES};
  PressKey(GDK_KEY_Delete);
  ASSERT_EQ(1u, FBoxes.size());
  // The question counts what goes with the software, in the singular for one version and one item.
  EXPECT_EQ("To delete selected software:Beta?\nIt has 1 version and 1 item.", FBoxes[0].Text);
  ASSERT_EQ(1u, Softwares().size());
  EXPECT_EQ("Alpha", Softwares()[0].SoftwareName);
  // The page shown belonged to the deleted software, so the start page follows and the selection
  // is cleared.
  EXPECT_TRUE(Shows("files://Res/Index.html", -1));
}

TEST_F(MainWindowTest, ARightClickOpensThePopupMenuAndKeepsTheSelection) {
  AddSoftware("Kept");
  AddSoftware("Under the mouse");
  Form->RefreshSoftwareTree();
  Select(0);
  // Button 3 on row 1 shows the popup menu pm1, but the selection stays on row 0.
  ClickRow(1, 3);
  EXPECT_EQ(0, SelectedRow());
  EXPECT_TRUE(Form->pm1.get_visible());
  // The popup is closed and the loop pumped before the edit, so that the menu does not take the
  // dialog's input.
  Form->pm1.popdown();
  PumpFor(0.1);
  // Edit acts on the node selected before, not on the one that was right-clicked.
  AnswerSoftwareDialog("Kept");
  // The edit dialog opens with "Kept", the previously selected node, and with the Modify caption.
  Form->actEditSoftwareExecute();
  EXPECT_EQ("Kept", FOpenedWith);
  EXPECT_EQ("Modify Software", FOpenedCaption);
}

TEST_F(MainWindowTest, NewSoftwareIsStoredAndTheTreeRebuilt) {
  AddSoftware("Existing");
  Form->RefreshSoftwareTree();
  Select(0);
  // With no FModal, the new-software dialog is left unanswered, and no record is stored.
  FModal = nullptr;  // cancelled: nothing stored
  Form->actNewSoftwareExecute();
  EXPECT_EQ(1u, Softwares().size());

  // Leading and trailing spaces are kept as typed: neither the stored name nor the row text is
  // trimmed.
  AnswerSoftwareDialog("  Fresh  ");
  Form->actNewSoftwareExecute();
  EXPECT_EQ("Add Software", FOpenedCaption);
  // The Add dialog opens with an empty name even though a row was selected.
  EXPECT_EQ("", FOpenedWith);
  const TKTSoftwares List = Softwares();
  ASSERT_EQ(2u, List.size());
  EXPECT_EQ("  Fresh  ", List[1].SoftwareName);
  ASSERT_EQ(2, RowCount());
  EXPECT_EQ("  Fresh  ", RowText(1));
  // The tree is rebuilt after the insert, and the rebuild selects nothing, not even the new row.
  EXPECT_EQ(-1, SelectedRow());
}

// Only the name is changed in the dialog. The stored status and creation time must survive the
// update.
TEST_F(MainWindowTest, EditSoftwareStoresTheDialogsRecord) {
  AddSoftware("Before", stProcessing);
  Form->RefreshSoftwareTree();
  Select(0);
  AnswerSoftwareDialog("After");
  Form->actEditSoftwareExecute();
  EXPECT_EQ("Before", FOpenedWith);
  const TKTSoftwares List = Softwares();
  ASSERT_EQ(1u, List.size());
  EXPECT_EQ("After", List[0].SoftwareName);
  EXPECT_EQ(stProcessing, List[0].Status);
  // CreatedTime is only checked against a lower bound, which shows it was kept rather than reset
  // to zero.
  EXPECT_GT(List[0].CreatedTime, 45000.5);
  EXPECT_EQ("After", RowText(0));
  EXPECT_EQ(-1, SelectedRow());
}

TEST_F(MainWindowTest, DeleteAsksFirstAndDeletesOnlyWhenConfirmed) {
  AddSoftware("Keep");
  const std::int32_t Doomed = AddSoftware("Doomed");
  AddVersion(Doomed, "1.0", "Stays in the table");
  Form->RefreshSoftwareTree();
  Select(1);
  // No is queued, so the box is shown but nothing is deleted. Both software remain.
  FBoxAnswers = {Gtk::RESPONSE_NO};
  Form->actDeleteSoftwareExecute();
  ASSERT_EQ(1u, FBoxes.size());
  // One version gives the singular wording, and no items are mentioned when there are none.
  EXPECT_EQ("To delete selected software:Doomed?\nIt has 1 version.", FBoxes[0].Text);
  EXPECT_EQ("Delete Software", FBoxes[0].Caption);
  EXPECT_EQ(Gtk::MESSAGE_QUESTION, FBoxes[0].Type);
  EXPECT_EQ(Gtk::BUTTONS_YES_NO, FBoxes[0].Buttons);
  EXPECT_EQ(2u, Softwares().size());

  // The Delete key on the tree does the same; this time the answer is Yes.
  Form->tvStruct.grab_focus();
  // The second Delete, pressed on the focused tree, must raise a second box and delete Doomed,
  // leaving Keep as the only row with nothing selected.
  PressKey(GDK_KEY_Delete);
  ASSERT_EQ(2u, FBoxes.size());
  ASSERT_EQ(1u, Softwares().size());
  EXPECT_EQ("Keep", Softwares()[0].SoftwareName);
  EXPECT_EQ(1, RowCount());
  EXPECT_EQ(-1, SelectedRow());
  TKTVersions Versions;
  // Deleting a software leaves its versions in the versions table: one is still found by Doomed's
  // ID.
  GlobalDataAccess->GetVersions()->GetVersionList(Doomed, Versions);
  EXPECT_EQ(1u, Versions.size());
}

// The rows hold their own nodes: after a row above is deleted, each remaining row still
// names, and opens, its own software.
TEST_F(MainWindowTest, AfterADeleteEachRowStillOpensItsOwnSoftware) {
  const std::int32_t A = AddSoftware("A");
  AddSoftware("B");
  const std::int32_t C = AddSoftware("C");
  Form->RefreshSoftwareTree();
  // Before the delete, the start page is shown, so that the later click's load of C's page is a
  // real page change.
  Open("files://Res/Index.html");
  Select(1);
  FBoxAnswers = {Gtk::RESPONSE_YES};
  Form->actDeleteSoftwareExecute();
  // After the middle row is deleted, the rows must carry A's and C's IDs, not indices shifted onto
  // the wrong records.
  ASSERT_EQ(2, RowCount());
  EXPECT_EQ("A", RowText(0));
  EXPECT_EQ(A, RowID(0));
  EXPECT_EQ("C", RowText(1));
  EXPECT_EQ(C, RowID(1));
  PumpFor(0.3);  // the view lays out its new rows
  MarkPage();
  // A click on row 1 must open C's page, as proof that the row's node was rebuilt with C's ID.
  ClickRow(1, 1);
  EXPECT_EQ(1, SelectedRow());
  EXPECT_TRUE(WaitForPage(VersionsPageUrl(C)));
}

// The real Yes/No boxes, closed with Escape or the close box: the question was not answered
// Yes, so nothing is deleted or replaced.
TEST_F(MainWindowTest, YesNoQuestionsClosedWithoutAnAnswerChangeNothing) {
  // An empty hook lets the program's real message dialogs appear. Each one is closed by the case's
  // Close through AnswerMessageBoxes.
  SetMessageBoxHook({});
  AddSoftware("Kept");
  Form->RefreshSoftwareTree();
  // The backup target already exists, so the backup asks whether to replace it. That gives the
  // second Yes/No box of each case.
  const std::string Target = FFolder + "old.obk";
  WriteFile(Target, "old");
  struct TCase {
    const char* Name;
    std::function<void(Gtk::MessageDialog&)> Close;
  };
  const TCase Cases[] = {
      {"Escape", [](Gtk::MessageDialog& Box) { SendKey(GTK_WIDGET(Box.gobj()), GDK_KEY_Escape); }},
      {"close box", [](Gtk::MessageDialog& Box) { Box.close(); }},
  };
  for (const TCase& Case : Cases) {
    std::vector<std::string> Captions;
    // The handler records each box's title before closing it, so the captions show which questions
    // were raised and in what order.
    auto Answer = AnswerMessageBoxes([&](Gtk::MessageDialog& Box) {
      Captions.push_back(Box.get_title());
      Case.Close(Box);
    });
    Select(0);
    Form->actDeleteSoftwareExecute();
    FSaveAnswers = {Target};
    Form->actBackUpExecute();
    // Disconnected inside the loop, because the handler captures Captions and Case, which end with
    // this iteration. A box in the next case must not reach them.
    Answer.disconnect();
    // Exactly two boxes, the delete question and then the replace question titled "Ordwell".
    // Neither close counts as Yes: the software stays, and the old file is not overwritten.
    EXPECT_EQ((std::vector<std::string>{"Delete Software", "Ordwell"}), Captions) << Case.Name;
    EXPECT_EQ(1u, Softwares().size()) << Case.Name;
    EXPECT_EQ("old", ReadFile(Target)) << Case.Name;
  }
}

TEST_F(MainWindowTest, DeletingTheSoftwareWhosePageIsShownShowsTheStartPage) {
  struct TCase {
    const char* Shown;
    bool OfDeleted;
  };
  // The software from earlier iterations stays in the database, so each iteration adds a new Other
  // and Doomed to what is already there.
  for (const TCase& Case :
       {TCase{"versions of another", false}, TCase{"versions", true}, TCase{"items", true}}) {
    const std::int32_t Other = AddSoftware("Other");
    const std::int32_t Doomed = AddSoftware("Doomed");
    const std::int32_t Version = AddVersion(Doomed, "1.0", "One");
    // Picks the page to show: another software's versions page, or the versions or items page of
    // the software about to be deleted.
    const std::string Shown = !Case.OfDeleted                      ? VersionsPageUrl(Other)
                              : std::string(Case.Shown) == "items" ? ItemsPageUrl(Doomed, Version)
                                                                   : VersionsPageUrl(Doomed);
    Open(Shown);
    // The tree is rebuilt after Open so that it lists this iteration's rows.
    Form->RefreshSoftwareTree();
    // Rows are in ID order, so the last row is this iteration's Doomed.
    Select(RowCount() - 1);
    MarkPage();
    Form->actDeleteSoftwareExecute();
    // Only when the shown page belonged to the deleted software does the view go to the start
    // page. Otherwise the same URL must still be shown after half a second.
    if (Case.OfDeleted) {
      EXPECT_TRUE(WaitForPage("files://Res/Index.html")) << Case.Shown;
    } else {
      PumpFor(0.5);
      EXPECT_EQ(Shown, Eval("location.href")) << Case.Shown;
    }
  }
}

TEST_F(MainWindowTest, ModifySoftwareKeepsLongStoredTextsWhole) {
  TKTSoftware Software;
  // Long texts of 5000 and 4000 characters check that opening and confirming the dialog does not
  // cut them.
  Software.SoftwareName = std::string(5000, 'n');
  Software.Notes = std::string(4000, 'm');
  auto Repository = GlobalDataAccess->GetSoftwares();
  // InsertSoftware returns 0 on success. The new record is the last one in Softwares(), which
  // gives its ID.
  ASSERT_EQ(0, Repository->InsertSoftware(Software));
  const std::int32_t ID = Softwares().back().ID;
  Form->RefreshSoftwareTree();
  Select(0);
  // Only the status is changed, with the mouse.
  FModal = [](Gtk::Dialog& Dialog) {
    auto& Form = dynamic_cast<TfrmSoftwareAction&>(Dialog);
    // The status radio button and then the OK button are clicked, so the dialog's own click
    // handlers run. The name and notes fields are left as the dialog filled them.
    Form.rgStatus.Button(stFinished).clicked();
    Form.btnOK.clicked();
    return Form.ModalResult();
  };
  Form->actEditSoftwareExecute();
  TKTSoftware Stored;
  Repository->GetSoftware(ID, Stored);
  EXPECT_EQ(stFinished, Stored.Status);
  EXPECT_EQ(Software.SoftwareName, Stored.SoftwareName);
  EXPECT_EQ(Software.Notes, Stored.Notes);
}

// After the rebuild, nothing is selected, because the fixture does not call Select.
TEST_F(MainWindowTest, TreeActionsWithoutASelectedNodeDoNothing) {
  AddSoftware("Unselected");
  Form->RefreshSoftwareTree();
  Form->actEditSoftwareExecute();
  Form->actDeleteSoftwareExecute();
  Form->actExportExecute();
  // Edit, delete and export each need a selected node: none of them opens a dialog, a box or a
  // save dialog, and the software is kept.
  EXPECT_EQ(0, FModalCount);
  EXPECT_TRUE(FBoxes.empty());
  EXPECT_TRUE(FSaveDialogs.empty());
  EXPECT_EQ(1u, Softwares().size());
}

TEST_F(MainWindowTest, MenusShowTheActionsWithTheirAccessKeys) {
  // Top-level labels keep GTK's mnemonic underscores, which mark the access keys.
  EXPECT_EQ((std::vector<std::string>{"_File", "_Edit", "_Tools", "_Help"}), MenuLabels(Form->mm1));
  // Assumes that child Index is a menu item with a submenu. Both the cast and the submenu pointer
  // are dereferenced without a check.
  auto Submenu = [&](int Index) -> Gtk::MenuShell& {
    return *dynamic_cast<Gtk::MenuItem*>(Form->mm1.get_children()[Index])->get_submenu();
  };
  EXPECT_EQ((std::vector<std::string>{"New _software", "", "_Backup", "_Export",
                                      "Export _release notes...", "Export as _JSON...",
                                      "_Import...", "", "Res_tore from backup...",
                                      "Open database _folder...", "Use a s_hared database...",
                                      "_Use a database file...", "", "E_xit"}),
            MenuLabels(Submenu(0)));
  EXPECT_EQ((std::vector<std::string>{"_Start Page", "_Recover..."}), MenuLabels(Submenu(2)));
  EXPECT_EQ((std::vector<std::string>{"_Content", "_Keyboard shortcuts", "", "_About"}),
            MenuLabels(Submenu(3)));
  // The popup's "_Edit software " label ends in a space, and the expected list keeps that space.
  EXPECT_EQ((std::vector<std::string>{"New _software", "_Edit software ", "_Delete software"}),
            MenuLabels(Form->pm1));
  // F1 is bound (to Content); Ctrl+N opens the new-software dialog.
  GSList* Groups = gtk_accel_groups_from_object(G_OBJECT(Form->gobj()));
  ASSERT_NE(nullptr, Groups);
  guint Entries = 0;
  gtk_accel_group_query(GTK_ACCEL_GROUP(Groups->data), GDK_KEY_F1, GdkModifierType(0), &Entries);
  EXPECT_EQ(1u, Entries);
  // Ctrl+N activated through the window's accelerators must open one modal dialog, counted by
  // FModalCount.
  gtk_accel_groups_activate(G_OBJECT(Form->gobj()), GDK_KEY_n, GDK_CONTROL_MASK);
  EXPECT_EQ(1, FModalCount);
}

TEST_F(MainWindowTest, AddVersionWithThePageForm) {
  const std::int32_t ID = AddSoftware("Formed");
  Open(VersionsPageUrl(ID));
  MarkPage();
  // Fills the page's form and submits the form whose action ends in AddVersion. The "&" in the
  // name checks that the form's encoding keeps it. Checking the radio with value 1 is read back
  // below as stProcessing.
  Form->chrmInterface.ExecuteJavaScript(
      "document.getElementById('edtVersionString').value = '3.1';"
      "document.getElementById('edtVersionName').value = 'Autumn & more';"
      "document.querySelector('input[name=rgStatus][value=\"1\"]').checked = true;"
      "document.querySelector('form[action$=\"AddVersion\"]').submit();",
      "", 0);
  TKTVersions Versions;
  // The save runs from the page's request, so the list is polled until the version appears. It is
  // cleared before each read so that entries do not pile up.
  ASSERT_TRUE(PumpUntil([&] {
    Versions.clear();
    GlobalDataAccess->GetVersions()->GetVersionList(ID, Versions);
    return !Versions.empty();
  }));
  EXPECT_EQ("3.1", Versions[0].VersionString);
  EXPECT_EQ("Autumn & more", Versions[0].VersionName);
  EXPECT_EQ(stProcessing, Versions[0].Status);
  // After the save, the versions page of the software is loaded again.
  EXPECT_TRUE(WaitForPage(VersionsPageUrl(ID)));
}

TEST_F(MainWindowTest, EditVersionFromAPageReloadsTheGivenSoftwaresVersions) {
  const std::int32_t Owner = AddSoftware("Owner");
  const std::int32_t Other = AddSoftware("Other");
  const std::int32_t Version = AddVersion(Owner, "1.0", "One");
  // The version belongs to Owner, while both commands below name Other as the software.
  Open(ItemsPageUrl(Owner, Version));

  // Cancel: the page stays.
  Form->chrmInterface.Load(CommandUrl("EditVersion", "SoftwareID=" + std::to_string(Other) +
                                                         "&VersionID=" + std::to_string(Version)));
  // FModal is not set yet, so the dialog opens and is left unanswered. Half a second later, the
  // page must be unchanged.
  ASSERT_TRUE(PumpUntil([&] { return FModalCount == 1; }));
  PumpFor(0.5);
  EXPECT_EQ(ItemsPageUrl(Owner, Version), Eval("location.href"));

  FModal = [](Gtk::Dialog& Dialog) {
    auto& Form = dynamic_cast<TFrmEditVersion&>(Dialog);
    // The dialog must open with the stored version name before it is renamed and confirmed.
    EXPECT_EQ("One", Form.edtVersionName.get_text());
    Form.edtVersionName.set_text("Renamed");
    Form.actOKExecute();
    return Form.ModalResult();
  };
  MarkPage();
  Form->chrmInterface.Load(CommandUrl("EditVersion", "SoftwareID=" + std::to_string(Other) +
                                                         "&VersionID=" + std::to_string(Version)));
  // The reload follows the SoftwareID given in the command, Other, not the version's owner.
  EXPECT_TRUE(WaitForPage(VersionsPageUrl(Other)));
  TKTVersion Stored;
  GlobalDataAccess->GetVersions()->GetVersion(Version, Stored);
  EXPECT_EQ("Renamed", Stored.VersionName);
}

TEST_F(MainWindowTest, EditItemFromAPageReloadsTheItemsOfTheGivenIds) {
  const std::int32_t ID = AddSoftware("Items");
  const std::int32_t Version = AddVersion(ID, "1.0", "One");
  // The item is created as itBug and is changed below to itFixed with a new short description.
  const std::int32_t Item = AddItem(ID, Version, "Crash", itBug);
  Open(VersionsPageUrl(ID));
  FModal = [](Gtk::Dialog& Dialog) {
    auto& Form = dynamic_cast<TFrmEditItem&>(Dialog);
    Form.edtShortDescription.set_text("Crash fixed");
    Form.rgItemType.SetItemIndex(itFixed);
    Form.actOKExecute();
    return Form.ModalResult();
  };
  MarkPage();
  Form->chrmInterface.Load(CommandUrl("EditItem", "SoftwareID=" + std::to_string(ID) +
                                                      "&VersionID=" + std::to_string(Version) +
                                                      "&ItemID=" + std::to_string(Item)));
  // After OK, the items page of the given software and version is loaded.
  EXPECT_TRUE(WaitForPage(ItemsPageUrl(ID, Version)));
  TKTItem Stored;
  GlobalDataAccess->GetItems()->GetItem(Item, Stored);
  EXPECT_EQ("Crash fixed", Stored.SortDescription);
  EXPECT_EQ(itFixed, Stored.ItemType);
}

TEST_F(MainWindowTest, AFailedSaveIsShownAndThePageIsNotReloaded) {
  const std::int32_t ID = AddSoftware("Broken");
  const std::int32_t Version = AddVersion(ID, "1.0", "One");
  const std::int32_t Item = AddItem(ID, Version, "Crash");
  Open("files://Res/Index.html");
  // From here on, writes to the database fail, so each dialog's OK ends in an error box.
  BreakWrites();
  FModal = [](Gtk::Dialog& Dialog) {
    // Both edits share one answer: an item dialog is tried first through a pointer cast, and any
    // other dialog must be a version dialog.
    if (auto* Item = dynamic_cast<TFrmEditItem*>(&Dialog)) {
      Item->actOKExecute();
      return Item->ModalResult();
    }
    auto& Version = dynamic_cast<TFrmEditVersion&>(Dialog);
    Version.actOKExecute();
    return Version.ModalResult();
  };
  // Both edits return 0 when the save fails.
  EXPECT_EQ(0, Form->EditItem(ID, Version, Item));
  EXPECT_EQ(0, Form->EditVersion(ID, Version));
  ASSERT_EQ(2u, FBoxes.size());
  for (const auto& Box : FBoxes) {
    EXPECT_EQ(Gtk::MESSAGE_ERROR, Box.Type);
    // Each error box gives the read-only explanation and must not carry SQLite's own "attempt to
    // write" wording.
    EXPECT_NE(std::string::npos,
              Box.Text.find("cannot be written: Ordwell has it open for reading only"))
        << Box.Text;
    EXPECT_EQ(std::string::npos, Box.Text.find("attempt to write")) << Box.Text;
  }
  PumpFor(0.5);
  // A failed save does not reload the page: the start page is still shown.
  EXPECT_EQ("files://Res/Index.html", Eval("location.href"));
}

TEST_F(MainWindowTest, AddSoftwareFromAPageRebuildsTheTreeAndKeepsThePage) {
  const std::int32_t ID = AddSoftware("Shown");
  Open(VersionsPageUrl(ID));
  AnswerSoftwareDialog("From a page");
  // The AddSoftware command from a page opens the same dialog, answered with a new name. The tree
  // is rebuilt to two rows.
  Form->chrmInterface.Load(CommandUrl("AddSoftware"));
  ASSERT_TRUE(PumpUntil([&] { return RowCount() == 2; }));
  EXPECT_EQ("From a page", RowText(1));
  PumpFor(0.5);
  // The page that issued the command stays: the view is not moved to another software.
  EXPECT_EQ(VersionsPageUrl(ID), Eval("location.href"));
  // SynchronizeData returns 0 here, after the page's add.
  EXPECT_EQ(0, Form->SynchronizeData());
}

TEST_F(MainWindowTest, BackupCopiesTheDatabaseByteForByte) {
  AddSoftware("Backed up");
  // The answer has no extension, and the backup is written as "mine.obk", so ".obk" is appended.
  FSaveAnswers = {FFolder + "mine"};
  Form->actBackUpExecute();
  ASSERT_EQ(1u, FSaveDialogs.size());
  EXPECT_EQ("Select a Path to Back up", FSaveDialogs[0].Title);
  EXPECT_EQ("OrdwellDataBackup.obk", FSaveDialogs[0].FileName);
  EXPECT_EQ("Ordwell Backup file", FSaveDialogs[0].FilterName);
  EXPECT_EQ("*.obk", FSaveDialogs[0].FilterPattern);
  // The backup is compared byte for byte with the live database file.
  EXPECT_EQ(ReadFile(GetDataBaseFileName()), ReadFile(FFolder + "mine.obk"));
  ASSERT_EQ(1u, FBoxes.size());
  EXPECT_EQ("Save Successfully!", FBoxes[0].Text);
  EXPECT_EQ("Ordwell", FBoxes[0].Caption);

  // Cancelled: nothing asked, nothing written.
  Form->actBackUpExecute();
  EXPECT_EQ(1u, FBoxes.size());
}

TEST_F(MainWindowTest, BackupOverAnExistingFileAsksAndReplacesOnlyOnYes) {
  const std::string Target = FFolder + "old.obk";
  WriteFile(Target, "old");
  // Two answers for two backups, and one No for the first replace question only.
  FSaveAnswers = {Target, Target};
  FBoxAnswers = {Gtk::RESPONSE_NO};
  Form->actBackUpExecute();
  ASSERT_EQ(1u, FBoxes.size());
  EXPECT_EQ(Gtk::BUTTONS_YES_NO, FBoxes[0].Buttons);
  EXPECT_NE(std::string::npos, FBoxes[0].Text.find("already exists"));
  // No keeps the existing file untouched.
  EXPECT_EQ("old", ReadFile(Target));

  // From a page this time; the answer is Yes.
  Form->chrmInterface.Load(CommandUrl("BackUp"));
  // The page's backup raises the replace question (box 1) and, on Yes, the success message (box
  // 2), three boxes in all.
  ASSERT_TRUE(PumpUntil([&] { return FBoxes.size() == 3; }));
  EXPECT_EQ("Save Successfully!", FBoxes[2].Text);
  EXPECT_EQ(ReadFile(GetDataBaseFileName()), ReadFile(Target));
}

// A target that can never take the backup is refused at once, before any question whether
// to replace it: the database file itself exists, and used to be asked about first.
TEST_F(MainWindowTest, AFailedBackupSaysWhy) {
  // Each pair is a target and the words its error box must contain: a file in a folder that does
  // not exist, and the database file itself.
  for (const auto& [Target, Said] :
       {std::pair<std::string, std::string>{FFolder + "no/such/folder/b.obk", "does not exist"},
        {GetDataBaseFileName(), "is the database file"}}) {
    // Boxes are cleared so that each case must raise exactly one, an error.
    FBoxes.clear();
    const std::string Before = ReadFile(GetDataBaseFileName());
    FSaveAnswers = {Target};
    Form->actBackUpExecute();
    ASSERT_EQ(1u, FBoxes.size()) << Target;
    EXPECT_EQ(Gtk::MESSAGE_ERROR, FBoxes[0].Type);
    EXPECT_NE(std::string::npos, FBoxes[0].Text.find(Said)) << FBoxes[0].Text;
    // Neither refusal may touch the database file.
    EXPECT_EQ(Before, ReadFile(GetDataBaseFileName()));
  }
}

TEST_F(MainWindowTest, ExportWritesTheReportAndReplacesAnOldOne) {
  AddSoftware("Other");
  const std::int32_t ID = AddSoftware("Exported");
  Form->RefreshSoftwareTree();
  // Row 1 is "Exported", so the report is of that software and not of "Other".
  Select(1);
  const std::string Target = FFolder + "export.html";
  WriteFile(Target, "old report");
  // The answer has no extension: the report goes to "export.html", overwriting the old one without
  // a question, and only the status bar reports it.
  FSaveAnswers = {FFolder + "export"};
  Form->actExportExecute();
  ASSERT_EQ(1u, FSaveDialogs.size());
  EXPECT_EQ("export.html", FSaveDialogs[0].FileName);
  // The filter name is expected exactly as "HMTL file".
  EXPECT_EQ("HMTL file", FSaveDialogs[0].FilterName);
  EXPECT_EQ("*.html", FSaveDialogs[0].FilterPattern);
  EXPECT_NE(std::string::npos, ReadFile(Target).find("Exported"));
  EXPECT_TRUE(FBoxes.empty());
  EXPECT_EQ("The report was written to \"" + Target + "\".", StatusText());

  // From a page, to a folder that does not exist: the reason is shown.
  FSaveAnswers = {FFolder + "gone/export.html"};
  // The page's Export command takes the software by SoftwareID. A target folder that does not
  // exist gives an error box that says so.
  Form->chrmInterface.Load(CommandUrl("Export", "SoftwareID=" + std::to_string(ID)));
  ASSERT_TRUE(PumpUntil([&] { return !FBoxes.empty(); }));
  EXPECT_EQ(Gtk::MESSAGE_ERROR, FBoxes[0].Type);
  EXPECT_NE(std::string::npos, FBoxes[0].Text.find("does not exist")) << FBoxes[0].Text;
}

TEST_F(MainWindowTest, JsonExportAndImportAddTheProductToTheTree) {
  const std::int32_t ID = AddSoftware("Moved");
  AddItem(ID, AddVersion(ID, "1.0", "First"), "Carried along");
  Form->RefreshSoftwareTree();
  Select(0);
  FSaveAnswers = {FFolder + "moved"};
  // The export is answered with "moved" and written as "moved.json" with the ".json" pattern. It
  // contains the item's text.
  Form->actExportJsonExecute();
  ASSERT_EQ(1u, FSaveDialogs.size());
  EXPECT_EQ("*.json", FSaveDialogs[0].FilterPattern);
  const std::string Json = ReadFile(FFolder + "moved.json");
  EXPECT_NE(std::string::npos, Json.find("Carried along"));
  EXPECT_EQ("The software was exported as JSON to \"" + FFolder + "moved.json\".", StatusText());

  FOpenAnswers = {FFolder + "moved.json"};
  // Importing the same file adds a second software with the same name and a new ID, reported in
  // the status bar with its counts.
  Form->actImportJsonExecute();
  EXPECT_TRUE(FBoxes.empty());
  EXPECT_EQ("Imported 1 software (new ID " + std::to_string(RowID(1)) +
                ") with 1 version and 1 item from \"" + FFolder + "moved.json\".",
            StatusText());
  ASSERT_EQ(2, RowCount());
  EXPECT_EQ(RowText(0), RowText(1));
  EXPECT_NE(ID, RowID(1));
  // The database before the import is kept in the backup folder.
  EXPECT_EQ(1u, DatedBackUps(BackUpFolder()).size())
      << testing::PrintToString(DatedBackUps(BackUpFolder()));

  // A damaged file: the reason in the error box, and the tree as it was.
  WriteFile(FFolder + "bad.json", Json.substr(0, Json.size() / 2));
  FOpenAnswers = {FFolder + "bad.json"};
  Form->actImportJsonExecute();
  ASSERT_EQ(1u, FBoxes.size());
  EXPECT_EQ(Gtk::MESSAGE_ERROR, FBoxes[0].Type);
  EXPECT_NE(std::string::npos, FBoxes[0].Text.find("not valid JSON")) << FBoxes[0].Text;
  EXPECT_EQ(2, RowCount());
  EXPECT_EQ(2u, Softwares().size());
  // A refused file makes no backup.
  EXPECT_EQ(1u, DatedBackUps(BackUpFolder()).size());
}

// From the File menu: a .md file with the notes chosen in the same dialog, and a question
// before replacing; from a page's command the same flow, its failure explained.
TEST_F(MainWindowTest, ReleaseNotesAreSavedFromTheMenuAndThePage) {
  const std::int32_t ID = AddSoftware("Noted");
  // Both the version and its item are finished, so the item is listed in the notes.
  const std::int32_t Version = AddVersion(ID, "1.0", "First", stFinished);
  const std::int32_t Item = AddItem(ID, Version, "Faster *start*");
  GlobalDataAccess->GetItems()->SetItemStatus(Item, stFinished);
  Form->RefreshSoftwareTree();
  Select(0);
  const std::string Target = FFolder + "CHANGELOG.md";
  WriteFile(Target, "old notes");
  FSaveAnswers = {Target};
  // Target exists, so a replace question is asked. Yes is queued for it.
  FBoxAnswers = {Gtk::RESPONSE_YES};  // replace it
  Form->actReleaseNotesExecute();
  ASSERT_EQ(1u, FSaveDialogs.size());
  EXPECT_EQ("CHANGELOG.md", FSaveDialogs[0].FileName);
  EXPECT_EQ("*.md", FSaveDialogs[0].FilterPattern);
  // The same save dialog offers a choice to add each item's notes. Its label keeps its mnemonic
  // underscore.
  EXPECT_EQ("Add the _notes of each item under its line", FSaveDialogs[0].Choice);
  ASSERT_EQ(1u, FBoxes.size());
  EXPECT_NE(std::string::npos, FBoxes[0].Text.find("already exists")) << FBoxes[0].Text;
  const std::string Notes = ReadFile(Target);
  // The item goes under an "### Added" heading, with its asterisks escaped for Markdown: "\*" in
  // the file.
  EXPECT_NE(std::string::npos, Notes.find("\n### Added\n\n- Faster \\*start\\*\n")) << Notes;
  EXPECT_EQ(std::string::npos, Notes.find("Notes:")) << Notes;
  EXPECT_EQ("The release notes were written to \"" + Target + "\".", StatusText());

  FBoxes.clear();
  FSaveAnswers = {FFolder + "gone/CHANGELOG.md"};
  // The page's ReleaseNotes command takes the software by SoftwareID. A target folder that does
  // not exist gives an error box.
  Form->chrmInterface.Load(CommandUrl("ReleaseNotes", "SoftwareID=" + std::to_string(ID)));
  ASSERT_TRUE(PumpUntil([&] { return FBoxes.size() == 1; }));
  EXPECT_EQ(Gtk::MESSAGE_ERROR, FBoxes[0].Type);
  EXPECT_NE(std::string::npos, FBoxes[0].Text.find("does not exist")) << FBoxes[0].Text;
}

// The badge counts waiting and processing items of each software, and is counted again when
// a software is opened and when a page stores a change.
TEST_F(MainWindowTest, TheTreeShowsEachSoftwaresOpenItems) {
  const std::int32_t Busy = AddSoftware("Busy");
  AddSoftware("Idle");
  const std::int32_t Version = AddVersion(Busy, "1.0", "First");
  const std::int32_t Waiting = AddItem(Busy, Version, "waiting");
  const std::int32_t Working = AddItem(Busy, Version, "processing");
  const std::int32_t Done = AddItem(Busy, Version, "done");
  // One item is processing, one is waiting, and one is finished. The badge counts two, and a
  // software with none shows an empty badge rather than "0".
  GlobalDataAccess->GetItems()->SetItemStatus(Working, stProcessing);
  GlobalDataAccess->GetItems()->SetItemStatus(Done, stFinished);
  Form->RefreshSoftwareTree();
  const auto Badge = [&](int Row) {
    return Glib::ustring((*Form->FTreeStore->children()[Row])[Form->FTreeStore->Columns.Open]);
  };
  EXPECT_EQ("2", Badge(0));
  EXPECT_EQ("", Badge(1));
  EXPECT_EQ("Busy", RowText(0));

  GlobalDataAccess->GetItems()->SetItemStatus(Working, stFinished);
  Select(0);
  // tvStructClick counts again: with Working now finished, the badge drops to 1.
  Form->tvStructClick();
  EXPECT_EQ("1", Badge(0));

  // The item's Finished button on its page: the badge follows without reopening the software.
  const std::string Items = ItemsPageUrl(Busy, Version);
  Open(Items);
  MarkPage();
  // The page's UpdateItemStatus command finishes the waiting item. The badge becomes empty without
  // the software being opened again.
  Form->chrmInterface.Load(CommandUrl(
      "UpdateItemStatus",
      "SoftwareID=" + std::to_string(Busy) + "&VersionID=" + std::to_string(Version) +
          "&ItemID=" + std::to_string(Waiting) + "&action=" + std::to_string(iaFinished)));
  ASSERT_TRUE(WaitForPage(Items));
  EXPECT_TRUE(PumpUntil([&] { return Badge(0).empty(); }, 5.0)) << Badge(0);
}

// A version deleted from its page takes its items out of the badge: they are shown nowhere.
TEST_F(MainWindowTest, TheBadgeCountsOnlyTheItemsThePagesShow) {
  const std::int32_t ID = AddSoftware("Pruned");
  const std::int32_t Kept = AddVersion(ID, "1.0", "Kept");
  const std::int32_t Doomed = AddVersion(ID, "2.0", "Doomed");
  AddItem(ID, Kept, "stays");
  // One item under the kept version and three under the doomed one make a badge of 4.
  for (int Number = 0; Number < 3; ++Number) AddItem(ID, Doomed, "goes " + std::to_string(Number));
  Form->RefreshSoftwareTree();
  const auto Badge = [&] {
    return Glib::ustring((*Form->FTreeStore->children()[0])[Form->FTreeStore->Columns.Open]);
  };
  EXPECT_EQ("4", Badge());
  PumpFor(0.3);  // the view lays out its new rows
  MarkPage();
  ClickRow(0, 1);
  ASSERT_TRUE(WaitForPage(VersionsPageUrl(ID)));
  // OK is queued for the box that the page's delete raises.
  FBoxAnswers = {Gtk::RESPONSE_OK};
  // Calls the page's own functions. The comma expression ends in 1, so Eval gets a plain value
  // back.
  Eval("(SelectedVersion(" + std::to_string(Doomed) + "), DeleteVersion(), 1)");
  ASSERT_TRUE(PumpUntil([&] { return FBoxes.size() == 1u; }, 5.0));
  // Once the version and its three items are gone from the pages, the badge counts only the kept
  // item.
  EXPECT_TRUE(PumpUntil([&] { return Badge() == "1"; }, 10.0)) << Badge();
  // Opening the software again counts the same.
  Form->tvStructClick();
  EXPECT_EQ("1", Badge());
}

TEST_F(MainWindowTest, BackupAndExportRefuseTheDataBaseFileAndSayWhy) {
  const std::int32_t ID = AddSoftware("Kept");
  const std::string DataBase = GetDataBaseFileName();
  const std::string Before = ReadFile(DataBase);
  // Another spelling of the same file, as a file dialog may give it.
  const std::string Linked = FFolder + "link.obk";
  // The link is a second path to the same database file, the kind a file dialog may return.
  fs::create_symlink(DataBase, Linked);
  // The first answer goes to Export, given the database path itself. The second goes to the
  // backup, given the link.
  FSaveAnswers = {DataBase, Linked};
  Form->Export(ID);
  Form->actBackUpExecute();
  // The backup refuses at once, without asking whether to replace the file first.
  ASSERT_EQ(2u, FBoxes.size());
  // Both refusals are error boxes that name the database file, so the link is seen through as
  // well.
  for (const std::size_t Error : {0u, 1u}) {
    EXPECT_EQ(Gtk::MESSAGE_ERROR, FBoxes[Error].Type);
    EXPECT_NE(std::string::npos, FBoxes[Error].Text.find("is the database file"))
        << FBoxes[Error].Text;
  }
  // The database is byte for byte as before, and the software is still its last record.
  EXPECT_EQ(Before, ReadFile(DataBase));
  EXPECT_EQ(ID, Softwares().back().ID);
}

TEST_F(MainWindowTest, AlertsShowInAMessageBoxAndConsoleMessagesGoToTheLog) {
  Open("files://Res/Index.html");
  std::vector<std::string> Logged;
  // A capture-less lambda converts to the GLib handler function. Data points at Logged, which
  // outlives the handler because the handler is removed at the end.
  const guint Handler = g_log_set_handler(
      "Ordwell", G_LOG_LEVEL_DEBUG,
      [](const gchar*, GLogLevelFlags, const gchar* Message, gpointer Data) {
        static_cast<std::vector<std::string>*>(Data)->push_back(Message);
      },
      &Logged);
  // A page's alert arrives as an info box titled "Ordwell" with the alert's text.
  Form->chrmInterface.ExecuteJavaScript("alert('Hello from the page')", "", 0);
  ASSERT_TRUE(PumpUntil([&] { return !FBoxes.empty(); }));
  EXPECT_EQ("Hello from the page", FBoxes[0].Text);
  EXPECT_EQ("Ordwell", FBoxes[0].Caption);
  EXPECT_EQ(Gtk::MESSAGE_INFO, FBoxes[0].Type);

  Form->chrmInterface.ExecuteJavaScript("console.log('noted')", "", 0);
  EXPECT_TRUE(PumpUntil([&] {
    // A console message is logged under the "Ordwell" domain. The line starts with the message
    // followed by "-": rfind at 0 tests that prefix.
    for (const std::string& Line : Logged)
      if (Line.rfind("noted-", 0) == 0) return true;
    return false;
  }));
  g_log_remove_handler("Ordwell", Handler);
}

// A page's alert and confirm show in the program's real message box, titled with its name,
// and the box's answer reaches the page: Escape is no confirmation.
TEST_F(MainWindowTest, PageScriptDialogsAreTitledOrdwellAndAnswerThePage) {
  Open("files://Res/Index.html");
  // The real message boxes are used. Each one is answered through AnswerMessageBoxes.
  SetMessageBoxHook({});
  struct TCase {
    const char* Script;
    std::function<void(Gtk::MessageDialog&)> Close;
    const char* Answer;
  };
  const auto Escape = [](Gtk::MessageDialog& Box) {
    SendKey(GTK_WIDGET(Box.gobj()), GDK_KEY_Escape);
  };
  // Ok answers the box with RESPONSE_OK. Escape sends the key to the box, which closes it without
  // an answer.
  const auto Ok = [](Gtk::MessageDialog& Box) { Box.response(Gtk::RESPONSE_OK); };
  // String(...) turns alert's undefined and confirm's boolean into text, so each case's answer can
  // be compared as a string.
  const TCase Cases[] = {{"alert('Saved')", Ok, "undefined"},
                         {"confirm('Delete it?')", Escape, "false"},
                         {"confirm('Delete it?')", Ok, "true"}};
  for (const TCase& Case : Cases) {
    std::string Title;
    std::string Text;
    auto Answer = AnswerMessageBoxes([&](Gtk::MessageDialog& Box) {
      Title = Box.get_title();
      Text = Box.property_text().get_value();
      Case.Close(Box);
    });
    // The page's script goes on once the box is closed: its answer is waited for, not the
    // box alone (the last case's answer would be read otherwise).
    Eval("delete window.Answer, 1");
    Form->chrmInterface.ExecuteJavaScript(
        std::string("window.Answer = String(") + Case.Script + ")", "", 0);
    PumpUntil([&] { return !Title.empty() && Eval("typeof window.Answer") == "string"; }, 5.0);
    // Disconnected within the iteration, because the handler captures Title, Text and Case, which
    // end with it.
    Answer.disconnect();
    EXPECT_EQ("Ordwell", Title) << Case.Script;
    // The box's text must be part of the script, which is the message that was passed in.
    EXPECT_NE(std::string::npos, std::string(Case.Script).find(Text)) << Case.Script;
    EXPECT_EQ(Case.Answer, Eval("window.Answer")) << Case.Script;
  }
}

TEST_F(MainWindowTest, HelpThatCannotBeOpenedSaysWhy) {
  // Without the setting, F1 opens help.htm beside the program, which the test program does
  // not have.
  ASSERT_FALSE(fs::exists(ProgramDir() + "help.htm"));
  Form->actContentExecute();
  ASSERT_EQ(1u, FBoxes.size());
  EXPECT_EQ(Gtk::MESSAGE_ERROR, FBoxes[0].Type);
  // The error names HelpFileUrl(), the address that was tried.
  EXPECT_NE(std::string::npos, FBoxes[0].Text.find(HelpFileUrl())) << FBoxes[0].Text;

  // F1 and a page's Help both open the set address: a refused one, and a missing file.
  for (const std::string& Address :
       {std::string("ftp://help.invalid/"), "file://" + FFolder + "missing.htm"}) {
    // The OrdwellHelpUrl setting replaces that address: an ftp address and a file that does not
    // exist must each be refused, naming the address.
    TKCRegistryKeyValue::SetKeyValue("OrdwellHelpUrl", Address, true);
    // The F1 action and the page's GetHelp command are checked with each address, and each must
    // raise an error box.
    for (const bool FromPage : {false, true}) {
      FBoxes.clear();
      if (FromPage)
        Form->chrmInterface.Load(CommandUrl("GetHelp"));
      else
        Form->actContentExecute();
      ASSERT_TRUE(PumpUntil([&] { return !FBoxes.empty(); }, 5.0)) << Address;
      EXPECT_EQ(Gtk::MESSAGE_ERROR, FBoxes[0].Type);
      EXPECT_NE(std::string::npos, FBoxes[0].Text.find(Address)) << FBoxes[0].Text;
    }
  }
}

TEST_F(MainWindowTest, TheViewShowsNoContextMenu) {
  Open("files://Res/Index.html");
  int Asked = 0;
  TCefRetval Answer = RV_CONTINUE;
  // The handler is wrapped so that the test can count the calls and keep the answer the form's own
  // handler gave.
  auto Original = Form->chrmInterface.OnBeforeMenu;
  Form->chrmInterface.OnBeforeMenu = [&] {
    ++Asked;
    Answer = Original();
    return Answer;
  };
  GtkWidget* View = Form->chrmInterface.Widget();
  GtkAllocation Area;
  gtk_widget_get_allocation(View, &Area);
  // A view without a window of its own sits at its allocation in its parent's window.
  const int OffsetX = gtk_widget_get_has_window(View) ? 0 : Area.x;
  const int OffsetY = gtk_widget_get_has_window(View) ? 0 : Area.y;
  // A right click in the middle of the view must reach the menu handler within 5 s.
  ClickAt(gtk_widget_get_window(View), OffsetX + Area.width / 2, OffsetY + Area.height / 2, 3);
  EXPECT_TRUE(PumpUntil([&] { return Asked > 0; }, 5.0));
  // RV_HANDLED from the form's handler means that no context menu is shown.
  EXPECT_EQ(RV_HANDLED, Answer);
  // The form's own handler is restored for the tests that follow on the shared window.
  Form->chrmInterface.OnBeforeMenu = Original;
}

TEST_F(MainWindowTest, ResizingBelow800x600IsRefused) {
  bool Resize = true;
  struct TCase {
    int Width, Height;
    bool Allowed;
  };
  // Both limits are inclusive: 800 by 600 passes, and one pixel less on either side is refused. A
  // large height does not make up for a width below 800.
  for (const TCase& Case : {TCase{800, 600, true}, TCase{1920, 1080, true}, TCase{799, 600, false},
                            TCase{800, 599, false}, TCase{300, 2000, false}}) {
    TKwMainForm::FormCanResize(Case.Width, Case.Height, Resize);
    EXPECT_EQ(Case.Allowed, Resize) << Case.Width << "x" << Case.Height;
  }
  // Unmaximised, so that the window manager takes the resize request. A real request for 640 by
  // 480 must leave the window at least 800 by 600.
  Form->unmaximize();
  Form->resize(640, 480);
  PumpFor(0.5);
  int Width = 0;
  int Height = 0;
  Form->get_size(Width, Height);
  EXPECT_GE(Width, 800);
  EXPECT_GE(Height, 600);
}

TEST_F(MainWindowTest, StartPageActionShowsTheStartPage) {
  Open(VersionsPageUrl(1));
  MarkPage();
  // From a versions page, the Start Page action must load the start page.
  Form->actStartPageExecute();
  EXPECT_TRUE(WaitForPage("files://Res/Index.html"));
}

}  // namespace
