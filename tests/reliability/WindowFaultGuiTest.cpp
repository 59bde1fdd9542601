// Faults while the real main window runs with the real WebKit view: the database file made
// read-only, deleted (or its folder), replaced by another program or overwritten with garbage,
// and a template missing. Every write says in an error box that it failed and why, no page
// claims success, and the window stays usable.
#include <gtkmm/application.h>
#include <gtkmm/label.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/AppTestSupport.h"
#include "base/ProgramDir.h"
#include "browser/CommandUrls.h"
#include "data/DataAccess.h"
#include "data/records/IDataAccess.h"
#include "data/safety/BackUp.h"
#include "data/sqlite/DataBase.h"
#include "data/undo/UndoDataAccess.h"
#include "data/undo/UndoHistory.h"
#include "support/Faults.h"
#include "support/Files.h"
#include "support/SQLiteQuery.h"
#include "support/UiTestSupport.h"
#include "ui/Main.h"

namespace fs = std::filesystem;

namespace {

class WindowFaultTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    if (HasFatalFailure()) return;
    FSoftware = AddSoftware("Product");
    FVersion = AddVersion(FSoftware, "1.0", "First");
    FItem = AddItem(FSoftware, FVersion, "Crash on start", itBug);
    Form->RefreshSoftwareTree();
    Open(ItemsUrl());
  }

  std::string ItemsUrl() const { return ItemsPageUrl(FSoftware, FVersion); }
  std::string VersionsUrl() const { return VersionsPageUrl(FSoftware); }

  // Waits for the error box, which must hold Reason; true when one came.
  bool WaitForErrorBox(const std::string& Reason) {
    if (!PumpUntil([&] { return !FBoxes.empty(); }, 10.0)) return false;
    EXPECT_EQ(FBoxes.front().Type, Gtk::MESSAGE_ERROR);
    EXPECT_EQ(FBoxes.front().Caption, "Ordwell");
    EXPECT_NE(FBoxes.front().Text.find(Reason), std::string::npos) << FBoxes.front().Text;
    return true;
  }

  // The versions page's add-version form, filled and sent as a person would.
  void SubmitAddVersion(const std::string& VersionString) {
    Eval("(DisplayAddVersion(), document.getElementById('edtVersionString').value='" +
         VersionString + "', document.querySelector('form').submit(), 1)");
  }

  std::string BodyText() { return Eval("document.body.innerText"); }

  // The items page loaded whole, its script ready.
  void WaitForItemsPage() {
    ASSERT_TRUE(WaitForPage(ItemsUrl(), "typeof DisplayAddItems", "function")) << ShownPage();
  }

  // The items page's add form, filled and sent with its button as a person would: in the
  // background, so that a refusal keeps what was typed.
  void SendAddItem(const std::string& Text) {
    ASSERT_NO_FATAL_FAILURE(WaitForItemsPage());
    Eval("(DisplayAddItems(), document.getElementById('edtSortDescription').value='" + Text +
         "', document.querySelector('#AddItemPanel [type=submit]').click(), 1)");
  }
  // The note a refused add form shows above itself, and what its field still holds.
  std::string FormFailure() {
    return Eval(
        "(document.querySelector('.FormFailure') || {}).textContent + ' | ' + "
        "document.getElementById('edtSortDescription').value");
  }

  // The window as it is when it gets the focus back from another program.
  void FocusIn() {
    GdkEvent* Focus = gdk_event_new(GDK_FOCUS_CHANGE);
    Focus->focus_change.window = GDK_WINDOW(g_object_ref(Form->get_window()->gobj()));
    Focus->focus_change.in = TRUE;
    gtk_widget_send_focus_change(GTK_WIDGET(Form->gobj()), Focus);
    gdk_event_free(Focus);
  }

  std::int64_t ItemsNamed(const std::string& Text) {
    return QueryInt(GetDataBaseFileName(),
                    "SELECT COUNT(*) FROM Items WHERE SortDescription = '" + Text + "'");
  }

  std::int32_t FSoftware = 0, FVersion = 0, FItem = 0;
};

TEST_F(WindowFaultTest, ReadOnlyDataBaseFileEveryWriteSaysWhy) {
  Open(VersionsUrl());
  {
    TImmutable ReadOnly(GetDataBaseFileName());
    if (!ReadOnly.Active()) {
      GTEST_SKIP() << "the file system refuses the immutable attribute: " << std::strerror(errno);
    }
    SubmitAddVersion("2.0");
    ASSERT_TRUE(WaitForErrorBox("disk I/O error"));
    PumpFor(0.5);
    EXPECT_EQ(BodyText().find("Success"), std::string::npos);
    // An item button's command. SQLite keeps the failed write's journal and cannot roll it
    // back while the file refuses writes, so reads fail too until then: each says why.
    FBoxes.clear();
    Form->chrmInterface.Load(CommandUrl(
        "UpdateItemStatus",
        "SoftwareID=" + std::to_string(FSoftware) + "&VersionID=" + std::to_string(FVersion) +
            "&ItemID=" + std::to_string(FItem) + "&action=" + std::to_string(iaFixed)));
    ASSERT_TRUE(WaitForErrorBox("disk I/O error"));
    PumpFor(0.5);
    EXPECT_EQ(BodyText().find("Success"), std::string::npos);
  }
  // The window is still usable, and nothing was changed by the failed writes.
  FBoxes.clear();
  Open(ItemsUrl());
  EXPECT_NE(BodyText().find("Crash on start"), std::string::npos);
  TKTItems Items;
  GlobalDataAccess->GetItems()->GetItemList(FSoftware, FVersion, itAll, Items);
  ASSERT_EQ(Items.size(), 1u);
  EXPECT_EQ(Items[0].ItemType, itBug);
  EXPECT_EQ(CountRows(GetDataBaseFileName(), "versions"), 1);
}

// The file, or its whole folder, removed by another program: each write is refused with the
// database's path, what was typed stays, and nothing is made again in its place, also when
// the window gets the focus back.
TEST_F(WindowFaultTest, DeletedDataBaseEveryWriteSaysItIsGoneAndNothingIsMadeAgain) {
  for (const bool WholeFolder : {false, true}) {
    SCOPED_TRACE(WholeFolder ? "folder" : "file");
    const std::string Gone = "The database \"" + GetDataBaseFileName() + "\" is gone";
    FBoxes.clear();
    // Left and loaded again: an add sent while the page is still being replaced is lost.
    Open(VersionsUrl());
    Open(ItemsUrl());
    if (WholeFolder)
      fs::remove_all(FFolder);
    else
      ASSERT_EQ(unlink(GetDataBaseFileName().c_str()), 0);
    FocusIn();
    SendAddItem("Typed while it was gone");
    ASSERT_TRUE(WaitForErrorBox(Gone));
    EXPECT_TRUE(PumpUntil([&] {
      return FormFailure() == "Not saved: " + FBoxes.front().Text + " | Typed while it was gone";
    })) << FormFailure();
    EXPECT_NE(StatusText().find(Gone), std::string::npos) << StatusText();
    FBoxes.clear();
    Eval("(MakeFixed(" + std::to_string(FItem) + "), 1)");
    ASSERT_TRUE(WaitForErrorBox(Gone));
    PumpFor(0.5);
    EXPECT_EQ(BodyText().find("Success"), std::string::npos);
    FBoxes.clear();
    Form->actUndoExecute();
    ASSERT_TRUE(WaitForErrorBox(Gone));
    // The window goes on showing what it can read.
    Form->RefreshSoftwareTree();
    FocusIn();
    Open(VersionsUrl());
    Open(ItemsUrl());
    ASSERT_NO_FATAL_FAILURE(WaitForItemsPage());
    EXPECT_NE(Eval("document.body.textContent").find("Crash on start"), std::string::npos);
    EXPECT_FALSE(fs::exists(GetDataBaseFileName()));
    EXPECT_EQ(fs::exists(FFolder), !WholeFolder);
    if (!WholeFolder) {
      // Put back as another program would, for the folder's turn.
      CloseDataBase();
      CreateDataBase(GetDataBaseFileName());
      OpenDataBase();
      GlobalDataAccess = std::make_shared<TKCUndoDataAccess>(std::make_shared<TKCDataAccess>());
      FSoftware = AddSoftware("Product");
      FVersion = AddVersion(FSoftware, "1.0", "First");
      FItem = AddItem(FSoftware, FVersion, "Crash on start", itBug);
    }
  }
}

// `ordwell --restore` run beside the window, which keeps the focus: the window's next write
// is refused with the reason and what was typed stays; the window has opened the restored
// database with a new undo history, so the write sent again lands there and an undo takes
// back only that.
TEST_F(WindowFaultTest, AnotherProgramsRestoreIsNoticedAtTheNextWrite) {
  const std::string Backup = FFolder + "../before.obk";
  BackUpDataBase(Backup, false);
  AddItem(FSoftware, FVersion, "Only in the old file");
  ASSERT_TRUE(GlobalDataAccess->History()->CanUndo());
  // Loaded anew before the restore: a page read after it would show the restored rows.
  Open(VersionsUrl());
  Open(ItemsUrl());
  ASSERT_NO_FATAL_FAILURE(WaitForItemsPage());

  const TRunResult Restore =
      RunOrdwell({"--restore", Backup}, {{"ORDWELL_NO_DIALOGS", "1"},
                                         {"DISPLAY", ""},
                                         {"WAYLAND_DISPLAY", ""},
                                         {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}});
  ASSERT_EQ(Restore.ExitCode, 0) << Restore.Err;
  ASSERT_EQ(ItemsNamed("Only in the old file"), 0);

  const std::string Replaced = "The database was replaced by another program (\"" +
                               GetDataBaseFileName() +
                               "\"): Ordwell opened it again; the undo history starts anew.";
  SendAddItem("Typed after the restore");
  ASSERT_TRUE(WaitForErrorBox(Replaced));
  EXPECT_TRUE(PumpUntil([&] {
    return FormFailure() == "Not saved: " + Replaced + " | Typed after the restore";
  })) << FormFailure();
  EXPECT_EQ(ItemsNamed("Typed after the restore"), 0);
  EXPECT_FALSE(GlobalDataAccess->History()->CanUndo());
  EXPECT_EQ(StatusText(), Replaced);

  FBoxes.clear();
  Eval("document.querySelector('.FormFailure').remove(), 1");
  SendAddItem("Typed after the restore");
  ASSERT_TRUE(PumpUntil([&] { return ItemsNamed("Typed after the restore") == 1; }));
  EXPECT_TRUE(FBoxes.empty());
  Form->actUndoExecute();
  EXPECT_EQ(ItemsNamed("Typed after the restore"), 0);
  EXPECT_EQ(ItemsNamed("Crash on start"), 1);
  EXPECT_EQ(ItemsNamed("Only in the old file"), 0);
  EXPECT_FALSE(GlobalDataAccess->History()->CanUndo());
}

TEST_F(WindowFaultTest, GarbageInPlaceOfTheDataBaseKeepsThePageAndSaysWhy) {
  std::string Garbage = "this is no database\n";
  Garbage.resize(8192, '\x7f');
  WriteFile(GetDataBaseFileName(), Garbage);
  Form->chrmInterface.Load(VersionsUrl());
  ASSERT_TRUE(WaitForErrorBox("not a database"));
  PumpFor(0.5);
  EXPECT_EQ(Eval("location.href"), ItemsUrl());  // the previous page stays
  EXPECT_EQ(ReadFile(GetDataBaseFileName()), Garbage);
}

// A file of the Interfaces folder put aside for the life of the object.
class TAside {
 public:
  explicit TAside(std::string File) : FFile(std::move(File)) {
    fs::rename(FFile, FFile + ".aside");
  }
  ~TAside() { fs::rename(FFile + ".aside", FFile); }

 private:
  std::string FFile;
};

TEST_F(WindowFaultTest, MissingTemplateIsNamedAndThePreviousPageStays) {
  const std::string Template = InterfacesDir() + "Versions.html";
  TAside Aside(Template);
  Form->chrmInterface.Load(VersionsUrl());
  ASSERT_TRUE(WaitForErrorBox(Template));
  PumpFor(0.5);
  EXPECT_EQ(Eval("location.href"), ItemsUrl());
}

TEST_F(WindowFaultTest, MissingStartPageIsNamed) {
  const std::string StartPage = InterfacesDir() + "Index.html";
  {
    TAside Aside(StartPage);
    Form->actStartPageExecute();
    ASSERT_TRUE(WaitForErrorBox(StartPage));
    PumpFor(0.5);
    EXPECT_EQ(Eval("location.href"), ItemsUrl());
  }
  // With the file back the same action shows it, without a message.
  FBoxes.clear();
  MarkPage();
  Form->actStartPageExecute();
  ASSERT_TRUE(WaitForPage("files://Res/Index.html", "1", "1", 10.0)) << ShownPage();
  EXPECT_TRUE(FBoxes.empty());
}

}  // namespace

namespace {

TEST_F(WindowFaultTest, FullDiskDuringBackupAndExportKeepsTheEarlierFiles) {
  // Enough data that the database and the report are several times the disk's size.
  for (int I = 0; I < 150; ++I) AddItem(FSoftware, FVersion, std::string(700, 'x'), itNeed);
  const std::string Full = FFolder + "full/";
  fs::create_directories(Full);
  TFullDisk Disk(Full, 64 * 1024, TFullDisk::TKind::Tmpfs);
  if (!Disk.Unavailable().empty()) GTEST_SKIP() << Disk.Unavailable();
  const std::string Backup = Full + "OrdwellDataBackup.obk";
  const std::string Report = Full + "export.html";
  WriteFile(Backup, "earlier backup");
  WriteFile(Report, "earlier report");

  FSaveAnswers = {Backup};
  Form->actBackUpExecute();  // asks to replace (answered Yes), then fails
  ASSERT_EQ(FBoxes.size(), 2u);
  EXPECT_EQ(FBoxes[1].Type, Gtk::MESSAGE_ERROR);
  EXPECT_NE(FBoxes[1].Text.find("No space left on device"), std::string::npos) << FBoxes[1].Text;
  EXPECT_EQ(FBoxes[1].Text.find("Successfully"), std::string::npos);

  FBoxes.clear();
  FSaveAnswers = {Report};
  Form->Export(FSoftware);
  ASSERT_EQ(FBoxes.size(), 1u);
  EXPECT_NE(FBoxes[0].Text.find("No space left on device"), std::string::npos) << FBoxes[0].Text;

  EXPECT_EQ(ReadFile(Backup), "earlier backup");
  EXPECT_EQ(ReadFile(Report), "earlier report");
  EXPECT_EQ(FilesIn(Full), (std::vector<std::string>{"OrdwellDataBackup.obk", "export.html"}));
}

}  // namespace
