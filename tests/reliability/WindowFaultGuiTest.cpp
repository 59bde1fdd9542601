// Faults while the real main window runs with the real WebKit view: the database file made
// read-only, deleted or overwritten with garbage, and a template missing. Every write says in
// an error box that it failed and why, no page claims success, and the window stays usable.
#include <gtkmm/application.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/ProgramDir.h"
#include "browser/CommandUrls.h"
#include "data/DataBase.h"
#include "data/IDataAccess.h"
#include "support/Faults.h"
#include "support/Files.h"
#include "support/SQLiteQuery.h"
#include "support/UiTestSupport.h"
#include "ui/Main.h"

namespace fs = std::filesystem;

namespace {

class WindowFaultTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Form = &SharedMainForm());
    FSoftware = AddSoftware("Product");
    FVersion = AddVersion(FSoftware, "1.0", "First");
    FItem = AddItem(FSoftware, FVersion, "Crash on start", itBug);
    Form->RefreshSoftwareTree();
    Navigate(ItemsUrl());
  }

  // Runs Expression in the page and returns its value as text ("" when no answer came).
  std::string Eval(const std::string& Expression) {
    return EvalInPage(Form->chrmInterface, Expression);
  }

  void Navigate(const std::string& Url) {
    Form->chrmInterface.Load(Url);
    ASSERT_TRUE(PumpUntil([&] { return Eval("location.href") == Url; }, 15.0)) << Url;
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

  TKwMainForm* Form = nullptr;
  std::int32_t FSoftware = 0, FVersion = 0, FItem = 0;
};

TEST_F(WindowFaultTest, ReadOnlyDataBaseFileEveryWriteSaysWhy) {
  Navigate(VersionsUrl());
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
  Navigate(ItemsUrl());
  EXPECT_NE(BodyText().find("Crash on start"), std::string::npos);
  TKTItems Items;
  GlobalDataAccess->GetItems()->GetItemList(FSoftware, FVersion, itAll, Items);
  ASSERT_EQ(Items.size(), 1u);
  EXPECT_EQ(Items[0].ItemType, itBug);
  EXPECT_EQ(CountRows(GetDataBaseFileName(), "versions"), 1);
}

TEST_F(WindowFaultTest, DeletedDataBaseFileEveryWriteSaysWhy) {
  ASSERT_EQ(unlink(GetDataBaseFileName().c_str()), 0);
  Eval("(MakeFixed(" + std::to_string(FItem) + "), 1)");
  ASSERT_TRUE(WaitForErrorBox("cannot be written"));
  PumpFor(0.5);
  EXPECT_EQ(BodyText().find("Success"), std::string::npos);
  FBoxes.clear();
  Navigate(VersionsUrl());
  SubmitAddVersion("2.0");
  ASSERT_TRUE(WaitForErrorBox("cannot be written"));
  EXPECT_FALSE(fs::exists(GetDataBaseFileName()));
  // The window goes on showing what it can read.
  FBoxes.clear();
  Navigate(ItemsUrl());
  EXPECT_NE(BodyText().find("Crash on start"), std::string::npos);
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
  Form->actStartPageExecute();
  ASSERT_TRUE(PumpUntil([&] { return Eval("location.href") == "files://Res/Index.html"; }, 10.0));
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
