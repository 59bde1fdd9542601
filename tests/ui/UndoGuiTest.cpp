// Undo in the real window: the Edit menu and its keys, the bar a page shows after a delete,
// the refusal when another program changed the rows, and delete questions that tell what is
// under the row, all on a real database file with the real WebKit view.
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtkmm/menuitem.h>

#include <string>

#include "browser/CommandUrls.h"
#include "browser/UndoBar.h"
#include "data/records/IDataAccess.h"
#include "data/sqlite/DataBase.h"
#include "support/ForeignWrite.h"
#include "support/SQLiteQuery.h"
#include "support/UiTestSupport.h"
#include "ui/Main.h"

namespace {

class UndoTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    if (HasFatalFailure()) return;
    Software = AddSoftware("Chart plotter");
    Version = AddVersion(Software, "1.0", "First light");
    for (const char* Description : {"Tide tables", "Depth contours", "Night colours"})
      Item.push_back(AddItem(Software, Version, Description));
    Form->RefreshSoftwareTree();
  }

  // Every row of the three tables in list order, read with a connection of its own.
  std::string Dump() const {
    const std::string File = GetDataBaseFileName();
    return DumpRows(File, "software") + DumpRows(File, "versions") + DumpRows(File, "Items");
  }

  // The Edit menu's item of the action Name.
  Gtk::MenuItem& EditItem(const std::string& Name) {
    auto& Edit = *dynamic_cast<Gtk::MenuItem*>(Form->mm1.get_children()[1])->get_submenu();
    for (Gtk::Widget* Child : Edit.get_children())
      if (Child->get_name() == Name) return *dynamic_cast<Gtk::MenuItem*>(Child);
    throw std::runtime_error("no " + Name);
  }

  // A key press with Control (and Shift) delivered to the window, as the keyboard gives it.
  void PressControl(guint Key, guint More = 0) {
    SendKey(GTK_WIDGET(Form->gobj()), Key, GDK_CONTROL_MASK | More);
    PumpFor(0.3);
  }

  // Deletes the item ItemID with the page's own command, the question answered OK; the page
  // shown is marked, so that the answer is told from it.
  void DeleteItemOnPage(std::int32_t ItemID) {
    Open(ItemsPageUrl(Software, Version));
    MarkPage();
    Eval("(SelectedItem(" + std::to_string(ItemID) + "), DeleteItem(), 1)");
  }
  std::string BarText() {
    return Eval("(document.querySelector('.UndoBar span') || {}).textContent || ''");
  }

  std::int32_t Software = 0;
  std::int32_t Version = 0;
  std::vector<std::int32_t> Item;
};

TEST_F(UndoTest, ThePageBarAndTheKeysUndoAndRedoADelete) {
  const std::string Before = Dump();
  DeleteItemOnPage(Item[1]);
  ASSERT_TRUE(PumpUntil([&] { return BarText() == "Item 'Depth contours' deleted."; }, 15.0))
      << BarText();
  const std::string Deleted = Dump();
  ASSERT_NE(Before, Deleted);
  EXPECT_EQ("_Undo Delete Item 'Depth contours'", EditItem("actUndo").get_label());
  EXPECT_TRUE(EditItem("actUndo").get_sensitive());
  EXPECT_FALSE(EditItem("actRedo").get_sensitive());

  // The bar's button is reached with Tab and pressed with Enter, as a keyboard user would.
  GtkWidget* View = Form->chrmInterface.Widget();
  gtk_widget_grab_focus(View);
  Eval("(document.activeElement && document.activeElement.blur(), 1)");
  SendKey(View, GDK_KEY_Tab);
  ASSERT_TRUE(PumpUntil([&] { return Eval("document.activeElement.textContent") == "Undo"; }, 5.0));
  MarkPage();
  SendKey(View, GDK_KEY_Return);
  ASSERT_TRUE(PumpUntil([&] { return Dump() == Before; }, 10.0));
  // The page stays the items page, now without the bar, and lists the item in its place. The
  // page before the undo had the same address: the mark tells the new page from the old.
  ASSERT_TRUE(WaitForPage(ItemsPageUrl(Software, Version), "!document.querySelector('.UndoBar')",
                          "true", 10.0))
      << ShownPage();
  EXPECT_EQ("Items" + std::to_string(Item[1]), Eval("Ordwell.Entries()[1].id"));
  EXPECT_EQ("_Redo Delete Item 'Depth contours'", EditItem("actRedo").get_label());

  // Ctrl+Shift+Z and Ctrl+Y do it again, Ctrl+Z takes it back.
  PressControl(GDK_KEY_Z, GDK_SHIFT_MASK);
  EXPECT_EQ(Deleted, Dump());
  PressControl(GDK_KEY_z);
  EXPECT_EQ(Before, Dump());
  PressControl(GDK_KEY_y);
  EXPECT_EQ(Deleted, Dump());
  EXPECT_FALSE(EditItem("actRedo").get_sensitive());
  EXPECT_EQ("_Redo", EditItem("actRedo").get_label());
  EXPECT_EQ(1u, FBoxes.size()) << "only the delete question was asked";
}

// Undo from the Edit menu: the tree shows the old name again.
// The delete's answer is the unfiltered list; the page goes on to the filtered list it was
// left at, and takes the bar along.
TEST_F(UndoTest, TheBarFollowsADeleteBackToAFilteredList) {
  const std::string Filtered =
      ItemsPageUrl(Software, Version) + "&ItemType=" + std::to_string(itNeed);
  Open(Filtered);
  Eval("(sessionStorage.clear(), 1)");
  const std::uint64_t Step = LastUndoStep(GlobalDataAccess->History()) + 1;
  EXPECT_TRUE(RunAndWaitFor("SelectedItem(" + std::to_string(Item[0]) + "), DeleteItem()",
                            WithDeletedStep(Filtered, Step),
                            "(document.querySelector('.UndoBar span') || {}).textContent",
                            "Item 'Tide tables' deleted."))
      << ShownPage();
}

TEST_F(UndoTest, UndoingARenameBringsTheTreeBack) {
  TKTSoftware Renamed;
  GlobalDataAccess->GetSoftwares()->GetSoftware(Software, Renamed);
  Renamed.SoftwareName = "Log book";
  GlobalDataAccess->GetSoftwares()->UpdateSoftware(Software, Renamed);
  Form->PageServices().SoftwareListChanged();
  EXPECT_EQ("_Undo Edit Software 'Log book'", EditItem("actUndo").get_label());
  EditItem("actUndo").activate();
  EXPECT_EQ("Chart plotter", Form->FTreeStore->TextAt(Form->FTreeStore->children()[0]));
}

// The Edit menu and the tree's badges each hear the page services' data-changed signal: the
// badges counted again say nothing to the menu, and the signal reaches both.
TEST_F(UndoTest, TheEditMenuFollowsTheDataChangedSignalNotTheBadges) {
  const auto Badge = [&] {
    return Glib::ustring((*Form->FTreeStore->children()[0])[Form->FTreeStore->Columns.Open]);
  };
  // The badges are counted once the first page is up.
  ASSERT_TRUE(PumpUntil([&] { return Badge() == "3"; }, 10.0)) << Badge();
  const std::string Before = EditItem("actUndo").get_label();
  ASSERT_EQ(0, GlobalDataAccess->GetItems()->SetItemStatus(Item[0], stFinished));
  Form->RefreshOpenCounts();
  EXPECT_EQ("2", Badge());
  EXPECT_EQ(Before, EditItem("actUndo").get_label());

  ASSERT_EQ(0, GlobalDataAccess->GetItems()->SetItemStatus(Item[1], stFinished));
  Form->PageServices().DataChanged();
  EXPECT_EQ("1", Badge());
  EXPECT_EQ("_Undo Set status of Item 'Depth contours'", EditItem("actUndo").get_label());
}

// Another program (the sqlite3 shell) wrote a row of the deleted item's ID: Ctrl+Z says which
// row and what happened, drops that step, and the next Ctrl+Z takes back the change before it.
TEST_F(UndoTest, ARefusedUndoNamesTheRowAndLeavesTheOlderChangesReachable) {
  ASSERT_EQ(0, GlobalDataAccess->GetItems()->SetItemType(Item[0], itBug));
  DeleteItemOnPage(Item[1]);
  ASSERT_TRUE(PumpUntil([&] { return !BarText().empty(); }, 15.0));
  TForeignWriterProcess(GetDataBaseFileName(),
                        "INSERT INTO Items(ID,SoftwareID,VersionID,SortDescription) VALUES(" +
                            std::to_string(Item[1]) + "," + std::to_string(Software) + "," +
                            std::to_string(Version) + ",'Written elsewhere')")
      .Wait();
  const std::string Foreign = Dump();
  FBoxes.clear();
  PressControl(GDK_KEY_z);
  ASSERT_EQ(1u, FBoxes.size());
  EXPECT_EQ(Gtk::MESSAGE_ERROR, FBoxes[0].Type);
  EXPECT_EQ(0u, FBoxes[0].Text.rfind("\"Delete Item 'Depth contours'\" cannot be undone: Item " +
                                         std::to_string(Item[1]) +
                                         " 'Written elsewhere' was added by another program",
                                     0))
      << FBoxes[0].Text;
  EXPECT_EQ(Foreign, Dump());
  EXPECT_EQ("_Undo Set type of Item 'Tide tables'", EditItem("actUndo").get_label());

  PressControl(GDK_KEY_z);
  EXPECT_EQ(1u, FBoxes.size()) << FBoxes.back().Text;
  EXPECT_EQ(std::to_string(itNeed),
            std::to_string(QueryInt(GetDataBaseFileName(), "SELECT ItemType FROM Items WHERE ID=" +
                                                               std::to_string(Item[0]))));
}

// The recover page's restore is a change of the window like any other: Ctrl+Z takes it back,
// and then the delete that left the rows behind, with no word of another program.
TEST_F(UndoTest, RecoverIsUndoneLikeAnyChangeAndNeverBlamedOnAnotherProgram) {
  const std::string Before = Dump();
  ASSERT_EQ(0, GlobalDataAccess->GetVersions()->DeleteVersion(Version));
  Open(RecoverPageUrl());
  Eval("(RestoreOrphans(" + std::to_string(Software) + "," + std::to_string(Version) + "), 1)");
  ASSERT_TRUE(PumpUntil(
      [&] {
        return QueryInt(GetDataBaseFileName(),
                        "SELECT COUNT(*) FROM versions WHERE ID=" + std::to_string(Version)) == 1;
      },
      15.0));
  PumpFor(0.3);
  EXPECT_EQ("_Undo Restore Version 'Recovered version " + std::to_string(Version) + "'",
            EditItem("actUndo").get_label());
  const std::string Restored = EditItem("actUndo").get_label();
  // The keys go to a page that has finished loading (the restore reloads it).
  ASSERT_TRUE(WaitForPage(RecoverPageUrl())) << ShownPage();
  FBoxes.clear();
  PressControl(GDK_KEY_z);
  // The second key is for the delete's step, once the first undo has been taken.
  ASSERT_TRUE(PumpUntil([&] { return EditItem("actUndo").get_label() != Restored; }, 10.0));
  PressControl(GDK_KEY_z);
  EXPECT_TRUE(FBoxes.empty()) << FBoxes[0].Text;
  EXPECT_EQ(Before, Dump());
}

// The real question box names what is under the row, and Escape deletes nothing. A row
// with nothing under it keeps the question as it always was.
TEST_F(UndoTest, DeleteQuestionsCountWhatIsUnderTheRow) {
  AddSoftware("Empty");
  const std::int32_t Bare = AddVersion(Software, "2.0", "Bare");
  AddVersion(Software, "3.0", "Later");
  Form->RefreshSoftwareTree();
  SetMessageBoxHook({});
  struct TCase {
    const char* Name;
    std::function<void()> Ask;
    std::string Question;
  };
  const auto AskOnPage = [&](std::int32_t VersionID) {
    Open(VersionsPageUrl(Software));
    Form->chrmInterface.ExecuteJavaScript(
        "SelectedVersion(" + std::to_string(VersionID) + "); DeleteVersion();", "", 0);
  };
  const auto AskInTree = [&](int Row) {
    Form->tvStruct.get_selection()->select(Gtk::TreePath(std::to_string(Row)));
    Form->actDeleteSoftwareExecute();
  };
  const TCase Cases[] = {
      {"software with versions and items", [&] { AskInTree(0); },
       "To delete selected software:Chart plotter?\nIt has 3 versions and 3 items."},
      {"empty software", [&] { AskInTree(1); }, "To delete selected software:Empty?"},
      {"version with items", [&] { AskOnPage(Version); },
       "Delete the version \"1.0 First light\"?\nIt has 3 items."},
      {"empty version", [&] { AskOnPage(Bare); }, "Delete the version \"2.0 Bare\"?"},
  };
  const std::string Before = Dump();
  for (const TCase& Case : Cases) {
    std::string Text;
    auto Answer = AnswerMessageBoxes([&](Gtk::MessageDialog& Box) {
      Text = Box.property_text().get_value();
      SendKey(GTK_WIDGET(Box.gobj()), GDK_KEY_Escape);
    });
    Case.Ask();
    PumpUntil([&] { return !Text.empty(); }, 5.0);
    PumpFor(0.3);
    Answer.disconnect();
    EXPECT_EQ(Case.Question, Text) << Case.Name;
    EXPECT_EQ(Before, Dump()) << Case.Name;
  }
}

}  // namespace
