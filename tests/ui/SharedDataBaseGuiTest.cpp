// A window on a shared database sees another program's saves without being asked: the tree
// and the page read again, except a page someone is typing in, whose text stays.
#include <gtest/gtest.h>

#include <string>

#include "browser/CommandUrls.h"
#include "data/DataBaseAddress.h"
#include "data/Store.h"
#include "data/postgres/PgConnection.h"
#include "support/GuiEvents.h"
#include "support/PgFixture.h"
#include "support/UiTestSupport.h"
#include "ui/EditVersion.h"
#include "ui/Main.h"

namespace {

class SharedDataBaseGuiTest : public TKPgTestOn<MainFormTest> {
 protected:
  void SetUp() override {
    TKPgTestOn<MainFormTest>::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    DataStore().UseDataBase(TKTDataBaseAddress::Parse(Uri()));
    Form->PageServices().SoftwareListChanged();
  }
  void TearDown() override {
    if (!IsSkipped()) DataStore().UseDataBase(TKTDataBaseAddress());
    TKPgTestOn<MainFormTest>::TearDown();
  }
  std::size_t TreeRows() const { return Form->FTreeStore->children().size(); }
  // Product 1 "Ours" with its version 1 "1.0", written by Other.
  static void AddOurs(TPgConnection& Other, const std::string& VersionName) {
    Other.ExecSQL(
        "INSERT INTO software(ID,SoftwareName,Notes,CreatedTime,Status) VALUES(1,'Ours','',0,0)");
    Other.ExecSQL(
        "INSERT INTO versions(ID,SoftwareID,VersionString,VersionName,Status) "
        "VALUES(1,1,'1.0','" +
        VersionName + "',0)");
  }
};

TEST_F(SharedDataBaseGuiTest, AnotherProgramsSaveShowsInTheTreeAndThePage) {
  TPgConnection Other(Uri());
  ShowStartPage(*Form);
  const std::string Start = Form->chrmInterface.CurrentUrl();
  ASSERT_EQ(TreeRows(), 0u);
  MarkPage();
  Other.ExecSQL(
      "INSERT INTO software(SoftwareName,Notes,CreatedTime,Status) "
      "VALUES('From the other desk','',0,0)");
  ASSERT_TRUE(PumpUntil([&] { return TreeRows() == 1; }, 10.0));
  EXPECT_EQ(Form->FTreeStore->TextAt(Form->FTreeStore->children()[0]), "From the other desk");
  // The page shown was loaded again (the mark set on it is gone).
  EXPECT_TRUE(WaitForPage(Start)) << ShownPage();
}

TEST_F(SharedDataBaseGuiTest, APageSomeoneTypesInIsLeftAsItIs) {
  TPgConnection Other(Uri());
  AddOurs(Other, "");
  ASSERT_TRUE(PumpUntil([&] { return TreeRows() == 1; }, 10.0));
  Open(ItemsPageUrl(1, 1));
  gtk_widget_grab_focus(Form->chrmInterface.Widget());
  Eval("(DisplayAddItems(), 1)");
  ASSERT_TRUE(
      PumpUntil([&] { return Eval("document.activeElement.id") == "edtSortDescription"; }, 5.0));
  for (char Char : std::string("Half a thought"))
    SendKey(GTK_WIDGET(Form->gobj()), gdk_unicode_to_keyval(Char));
  ASSERT_TRUE(PumpUntil([&] { return Form->chrmInterface.EditingText(); }, 5.0));
  MarkPage();
  Other.ExecSQL(
      "INSERT INTO software(SoftwareName,Notes,CreatedTime,Status) VALUES('Theirs','',0,0)");
  ASSERT_TRUE(PumpUntil([&] { return TreeRows() == 2; }, 10.0));
  PumpFor(0.5);
  EXPECT_EQ(Eval("document.getElementById('edtSortDescription').value"), "Half a thought");
  EXPECT_TRUE(MarkedPageIs(ItemsPageUrl(1, 1))) << "the page was loaded again under the typing";
}

// The server stops under an open edit dialog: its save is refused with one clear message and
// the dialog keeps what was typed; once the server is back the same OK saves, and the window
// hears another program's saves again, without being started anew.
TEST_F(SharedDataBaseGuiTest, AStoppedServerKeepsTheDialogAndTheWindowComesBackWithIt) {
  TPgConnection Other(Uri());
  AddOurs(Other, "One");
  ASSERT_TRUE(PumpUntil([&] { return TreeRows() == 1; }, 10.0));
  int WhileStopped = -1;
  std::string Kept;
  std::size_t Boxes = 0;
  FModal = [&](Gtk::Dialog& Dialog) {
    auto& Version = dynamic_cast<TFrmEditVersion&>(Dialog);
    Version.edtVersionName.set_text("Typed while the server was away");
    Server->Stop();
    Version.actOKExecute();
    WhileStopped = Version.ModalResult();
    Kept = Version.edtVersionName.get_text();
    Boxes = FBoxes.size();
    Server->Start();
    Version.actOKExecute();
    return Version.ModalResult();
  };
  Form->EditVersion(1, 1);
  EXPECT_EQ(WhileStopped, mrNone) << "the dialog was closed";
  EXPECT_EQ(Kept, "Typed while the server was away");
  ASSERT_EQ(Boxes, 1u);
  EXPECT_EQ(FBoxes[0].Type, Gtk::MESSAGE_ERROR);
  EXPECT_EQ(FBoxes[0].Text.rfind(
                "The version was not saved: The connection to the database server was lost: ", 0),
            0u)
      << FBoxes[0].Text;
  EXPECT_EQ(FBoxes.size(), 1u) << FBoxes.back().Text;
  EXPECT_EQ(Other.GetTableString("SELECT VersionName FROM versions WHERE ID=1"),
            "Typed while the server was away");

  Open(ItemsPageUrl(1, 1));
  MarkPage();
  Other.ExecSQL(
      "INSERT INTO software(SoftwareName,Notes,CreatedTime,Status) VALUES('Theirs','',0,0)");
  EXPECT_TRUE(PumpUntil([&] { return TreeRows() == 2; }, 10.0)) << "the watch was not made again";
  // The page is read again too; stopping the server before that would make it say so.
  ASSERT_TRUE(WaitForPage(ItemsPageUrl(1, 1))) << ShownPage();

  // Left alone, the window makes the connection again by itself once the server is back, and
  // says nothing meanwhile.
  Server->Stop();
  PumpFor(0.5);
  Server->Start();
  Other.ExecSQL(
      "INSERT INTO software(SoftwareName,Notes,CreatedTime,Status) VALUES('Third','',0,0)");
  EXPECT_TRUE(PumpUntil([&] { return TreeRows() == 3; }, 10.0)) << "not back by itself";
  EXPECT_EQ(FBoxes.size(), 1u) << FBoxes.back().Text;
}

// A role the server lets read only: every page shows, and a save is refused in words (no
// statement text), the dialog open with what was typed.
TEST_F(SharedDataBaseGuiTest, AReadOnlyRoleSeesEveryPageAndEachSaveIsRefusedInWords) {
  TPgConnection Other(Uri());
  AddOurs(Other, "One");
  Other.ExecSQL(
      "INSERT INTO Items(SoftwareID,VersionID,SortDescription,Notes,ItemType,Status) "
      "VALUES(1,1,'Readable','',0,0)");
  Server->Admin(
      "GRANT USAGE ON SCHEMA ordwell TO ordwell_reader; GRANT SELECT ON ALL TABLES IN SCHEMA "
      "ordwell TO ordwell_reader",
      FDatabase);
  DataStore().UseDataBase(TKTDataBaseAddress::Parse(Uri("ordwell_reader")));
  Form->PageServices().SoftwareListChanged();
  ASSERT_TRUE(PumpUntil([&] { return TreeRows() == 1; }, 10.0));
  Open(ItemsPageUrl(1, 1));
  EXPECT_EQ(Eval("document.querySelector('ul.List > li[id] .SortDescription').textContent"),
            "Readable");
  Open(VersionsPageUrl(1));
  EXPECT_EQ(Eval("document.querySelector('.VersionString').textContent"), "1.0");

  int AfterOK = -1;
  std::string Kept;
  FModal = [&](Gtk::Dialog& Dialog) {
    auto& Version = dynamic_cast<TFrmEditVersion&>(Dialog);
    Version.edtVersionName.set_text("Not mine to change");
    Version.actOKExecute();
    AfterOK = Version.ModalResult();
    Kept = Version.edtVersionName.get_text();
    return int(mrCancel);
  };
  Form->EditVersion(1, 1);
  EXPECT_EQ(AfterOK, mrNone) << "the dialog was closed";
  EXPECT_EQ(Kept, "Not mine to change");
  ASSERT_EQ(FBoxes.size(), 1u);
  EXPECT_EQ(FBoxes[0].Type, Gtk::MESSAGE_ERROR);
  const std::string& Text = FBoxes[0].Text;
  EXPECT_EQ(Text.rfind("The version was not saved: The database does not let this user write", 0),
            0u)
      << Text;
  for (const char* Statement : {"UPDATE", "INSERT", "SELECT", "ordwell."})
    EXPECT_EQ(Text.find(Statement), std::string::npos) << Text;
  EXPECT_EQ(Other.GetTableString("SELECT VersionName FROM versions WHERE ID=1"), "One");

  // A write asked for from a page, after its question, is refused the same way.
  FBoxes.clear();
  Eval("(SelectedVersion(1), DeleteVersion(), 1)");
  ASSERT_TRUE(PumpUntil([&] { return FBoxes.size() == 2u; }, 10.0)) << FBoxes.size();
  EXPECT_EQ(FBoxes[1].Type, Gtk::MESSAGE_ERROR);
  EXPECT_NE(FBoxes[1].Text.find("The database does not let this user write"), std::string::npos)
      << FBoxes[1].Text;
  EXPECT_EQ(FBoxes[1].Text.find("DELETE"), std::string::npos) << FBoxes[1].Text;
  EXPECT_EQ(Other.GetTableString("SELECT count(*) FROM versions"), "1");
}

}  // namespace
