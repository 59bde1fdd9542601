// The window's safety net in the real window with the real WebKit view, on real database
// files: the recover page with its real confirm box, restore from a backup, another database
// folder, the daily backup and another program's rename over the database noticed.
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <filesystem>

#include "browser/CommandUrls.h"
#include "data/records/IDataAccess.h"
#include "data/safety/AutoBackUp.h"
#include "data/safety/BackUp.h"
#include "data/sqlite/DataBase.h"
#include "data/undo/UndoHistory.h"
#include "support/SQLiteQuery.h"
#include "support/UiTestSupport.h"
#include "ui/Main.h"

namespace fs = std::filesystem;

namespace {

class SafetyNetTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    if (HasFatalFailure()) return;
    Form->RefreshSoftwareTree();
  }

  std::int64_t Count(const std::string& Table) {
    return std::stoll(GlobalDataBase->GetTableString("SELECT COUNT(*) FROM " + Table));
  }
  std::vector<std::string> TreeTexts() {
    std::vector<std::string> Texts;
    for (const auto& Row : Form->FTreeStore->children())
      Texts.push_back(Form->FTreeStore->TextAt(Row));
    return Texts;
  }
  // Clicks the button of the group of (SoftwareID, VersionID) on the recover page, marked so
  // that the page a command answers with is told from it.
  void ClickGroupButton(std::int32_t SoftwareID, std::int32_t VersionID, const char* Class) {
    MarkPage();
    Form->chrmInterface.ExecuteJavaScript(
        "document.querySelector('section[data-software=\"" + std::to_string(SoftwareID) +
            "\"][data-version=\"" + std::to_string(VersionID) + "\"] ." + Class + "').click()",
        "", 0);
  }
  int GroupCount() {
    return std::atoi(Eval("document.querySelectorAll('section').length").c_str());
  }
  // Waits for a new recover page with Groups groups.
  bool WaitForRecoverPage(int Groups) {
    return WaitForPage(RecoverPageUrl(),
                       "(document.querySelector('h1') || {}).textContent + ' ' + "
                       "document.querySelectorAll('section').length",
                       "Recover " + std::to_string(Groups));
  }
};

TEST_F(SafetyNetTest, RecoverPageRestoresAndDeletesForGoodAfterTheRealQuestion) {
  const std::int32_t Kept = AddSoftware("Kept");
  const std::int32_t Gone = AddVersion(Kept, "1.0", "Gone");
  AddItem(Kept, Gone, "Left by the version");
  const std::int32_t Deleted = AddSoftware("Deleted");
  const std::int32_t Under = AddVersion(Deleted, "2.0", "Under");
  AddItem(Deleted, Under, "Left by the product");
  GlobalDataAccess->GetVersions()->DeleteVersion(Gone);
  GlobalDataAccess->GetSoftwares()->DeleteSoftware(Deleted);
  Form->RefreshSoftwareTree();

  MarkPage();
  Form->actRecoverExecute();
  ASSERT_TRUE(WaitForRecoverPage(2));
  EXPECT_NE(Eval("document.body.innerText").find("Left by the product"), std::string::npos);

  // Delete for good asks in the real box; Escape keeps everything, OK deletes.
  SetMessageBoxHook({});
  std::vector<std::string> Questions;
  bool Confirm = false;
  auto Answer = AnswerMessageBoxes([&](Gtk::MessageDialog& Box) {
    Questions.push_back(Box.property_text().get_value());
    if (Confirm)
      Box.response(Gtk::RESPONSE_OK);
    else
      SendKey(GTK_WIDGET(Box.gobj()), GDK_KEY_Escape);
  });
  ClickGroupButton(Deleted, -1, "Danger");
  ASSERT_TRUE(PumpUntil([&] { return !Questions.empty(); }, 5.0));
  PumpFor(0.5);
  EXPECT_EQ(Questions[0], "Delete the 1 version and 1 item left by product " +
                              std::to_string(Deleted) + "? Edit > Undo can take it back.");
  EXPECT_EQ(Count("versions"), 1);
  EXPECT_EQ(Count("Items"), 2);
  EXPECT_EQ(GroupCount(), 2);

  // Restore brings the product back under its old ID, and the tree shows it.
  ClickGroupButton(Deleted, -1, "Primary");
  ASSERT_TRUE(WaitForRecoverPage(1));
  EXPECT_TRUE(PumpUntil([&] { return TreeTexts().size() == 2; }, 5.0));
  EXPECT_EQ(TreeTexts().back(), "Recovered product " + std::to_string(Deleted));

  Confirm = true;
  ClickGroupButton(Kept, Gone, "Danger");
  ASSERT_TRUE(WaitForRecoverPage(0));
  Answer.disconnect();
  EXPECT_EQ(Questions.size(), 2u);
  EXPECT_EQ(Count("Items"), 1);
  EXPECT_NE(Eval("document.body.innerText").find("Nothing to recover"), std::string::npos)
      << Eval("location.href + ' ' + document.body.innerText");
}

TEST_F(SafetyNetTest, RestoreFromBackupReopensTheDataBaseOrChangesNothing) {
  AddSoftware("Monday");
  const std::string Backup = FFolder + "monday.obk";
  BackUpDataBase(Backup, false);
  AddSoftware("Tuesday");
  WriteFile(FFolder + "notes.txt", "not a database");

  const std::string Before = ReadFile(GetDataBaseFileName());
  for (const std::string& Bad : {FFolder + "notes.txt", GetDataBaseFileName()}) {
    FBoxes.clear();
    FOpenAnswers = {Bad};
    Form->actRestoreBackUpExecute();
    ASSERT_EQ(FBoxes.size(), 1u) << Bad;
    EXPECT_EQ(FBoxes[0].Type, Gtk::MESSAGE_ERROR) << Bad;
    EXPECT_TRUE(ReadFile(GetDataBaseFileName()) == Before) << Bad;
  }
  EXPECT_EQ(Softwares().size(), 2u);

  FBoxes.clear();
  FOpenAnswers = {Backup};
  Form->actRestoreBackUpExecute();
  // The question first (answered Yes), then what was done.
  ASSERT_EQ(FBoxes.size(), 2u);
  EXPECT_EQ(FBoxes[0].Type, Gtk::MESSAGE_QUESTION);
  EXPECT_NE(FBoxes[1].Text.find("is restored"), std::string::npos) << FBoxes[1].Text;
  EXPECT_EQ(TreeTexts(), std::vector<std::string>{"Monday"});
  const std::vector<std::string> Saved = DatedBackUps(BackUpFolder());
  ASSERT_EQ(Saved.size(), 1u);
  EXPECT_TRUE(ReadFile(BackUpFolder() + Saved[0]) == Before);
  // The window's writes go to the restored file.
  AddSoftware("Wednesday");
  EXPECT_EQ(CountRows(GetDataBaseFileName(), "software"), 2);
}

TEST_F(SafetyNetTest, AnotherDataBaseFolderIsOpenedAndStored) {
  AddSoftware("First folder's");
  const std::string First = GetDataBaseStoreDir();
  const std::string Second = FFolder + "second";
  FOpenAnswers = {Second};
  Form->actOpenDataBaseFolderExecute();
  ASSERT_EQ(FOpenDialogs.size(), 1u);
  EXPECT_TRUE(FOpenDialogs[0].Folder);
  EXPECT_EQ(GetDataBaseStoreDir(), Second);
  EXPECT_TRUE(TreeTexts().empty());
  AddSoftware("Second folder's");

  FOpenAnswers = {First};
  Form->actOpenDataBaseFolderExecute();
  EXPECT_EQ(TreeTexts(), std::vector<std::string>{"First folder's"});
  EXPECT_EQ(CountRows(Second + "/ordwell.db", "software"), 1);
}

TEST_F(SafetyNetTest, TheDailyBackupRunsOnceAndAFailureOnlySaysSo) {
  WriteFile(FFolder + "backups", "a file where the folder goes");
  std::string Status;
  sigc::connection Pushed = Form->stat1.signal_text_pushed().connect(
      [&](guint, const Glib::ustring& Text) { Status = Text; });
  Form->RunDailyBackUpWhenIdle();
  const auto StatusText = [&] { return Status; };
  EXPECT_TRUE(PumpUntil([&] { return StatusText().find("was not made") != std::string::npos; }));
  fs::remove(FFolder + "backups");
  for (int Start = 0; Start < 2; ++Start) {
    Form->RunDailyBackUpWhenIdle();
    PumpFor(0.3);
  }
  const auto Made = DatedBackUps(BackUpFolder());
  ASSERT_EQ(Made.size(), 1u);
  // The bar names the file; the whole path is its tooltip.
  EXPECT_EQ(StatusText(), "Daily backup: " + Made[0]);
  EXPECT_EQ(Form->stat1.get_tooltip_text().raw(), BackUpFolder() + Made[0]);
  Pushed.disconnect();
}

// Another program renames a backup over the file: the window's next read (here the tree's
// refresh) opens the new file, shows it and says so; the old history is gone with the old file.
TEST_F(SafetyNetTest, AFileRenamedOverTheDataBaseIsShownAtTheNextRead) {
  AddSoftware("Before");
  const std::string Copy = FFolder + "copy.db";
  BackUpDataBase(Copy, false);
  AddSoftware("Only in the old file");
  Form->RefreshSoftwareTree();
  fs::rename(Copy, GetDataBaseFileName());
  std::string Status;
  sigc::connection Pushed = Form->stat1.signal_text_pushed().connect(
      [&](guint, const Glib::ustring& Text) { Status = Text; });

  Form->RefreshSoftwareTree();
  EXPECT_EQ(TreeTexts(), std::vector<std::string>{"Before"});
  EXPECT_NE(Status.find("The database was replaced by another program"), std::string::npos)
      << Status;
  EXPECT_FALSE(GlobalDataAccess->History()->CanUndo());
  Pushed.disconnect();
}

}  // namespace
