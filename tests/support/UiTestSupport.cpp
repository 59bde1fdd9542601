/*
 * Supplies the shared machinery of the window and dialog tests. UiTest::SetUp gives each test its
 * own settings folders and a newly created database behind an undo-capable data access. It also
 * installs prompt hooks that record each question and answer it from the test's queues, and
 * TearDown removes the hooks before the data and the folder. One main window is made lazily for
 * the whole process and destroyed by a global test environment. Pages are awaited through
 * EvalInPage, which carries a script value back through the console, and a numbered mark that
 * tells a new document from the one it replaced.
 */
#include "support/UiTestSupport.h"

#include <glib.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>

#include "base/KeyValueUtility.h"
#include "data/DataAccess.h"
#include "data/records/IDataAccess.h"
#include "data/sqlite/DataBase.h"
#include "data/sqlite/SQLiteTable.h"
#include "data/undo/UndoDataAccess.h"
#include "engine/webkit/Chromium.h"
#include "ui/Main.h"
#include "ui/ModalResult.h"

namespace fs = std::filesystem;

// Walks all toplevel windows; a message dialog that exists but is not mapped is passed over.
Gtk::MessageDialog* ShownMessageBox() {
  for (Gtk::Window* Window : Gtk::Window::list_toplevels()) {
    auto* Box = dynamic_cast<Gtk::MessageDialog*>(Window);
    if (Box && Box->get_mapped()) return Box;
  }
  return nullptr;
}

sigc::connection AnswerMessageBoxes(std::function<void(Gtk::MessageDialog& Box)> Answer) {
  // Polls every 50 ms and answers at most one box per tick; returning true keeps the timer alive
  // until the caller disconnects it.
  return Glib::signal_timeout().connect(
      [Answer = std::move(Answer)] {
        if (Gtk::MessageDialog* Box = ShownMessageBox()) Answer(*Box);
        return true;
      },
      50);
}

namespace {

std::unique_ptr<TKwMainForm>& MainFormHolder() {
  // Function-local, so it is created on first use; it owns the window until the environment below
  // resets it.
  static std::unique_ptr<TKwMainForm> Form;
  return Form;
}

// The window goes while GTK and the engine are still up, before main() returns.
class TMainFormEnvironment : public ::testing::Environment {
 public:
  // Global environments are torn down inside RUN_ALL_TESTS, so the window is destroyed before main
  // calls CefShutdown.
  void TearDown() override { MainFormHolder().reset(); }
};
// Registered during static initialization, before main runs the tests; Google Test takes ownership
// of the environment.
[[maybe_unused]] auto* const MainFormEnvironment =
    ::testing::AddGlobalTestEnvironment(new TMainFormEnvironment);

void WaitUntilMapped(TKwMainForm& Form) {
  // ASSERT needs a void function; the fatal failure it records is what callers of SharedMainForm
  // catch with ASSERT_NO_FATAL_FAILURE.
  ASSERT_TRUE(PumpUntil([&] { return Form.get_mapped(); })) << "the main window was not mapped";
}

}  // namespace

TKwMainForm& SharedMainForm() {
  auto& Form = MainFormHolder();
  // Made only once per process; later calls return the same window in whatever state an earlier
  // test left it.
  if (!Form) {
    Form = std::make_unique<TKwMainForm>();
    Form->set_title("Ordwell");
    Form->show();
    WaitUntilMapped(*Form);
  }
  return *Form;
}

void ShowStartPage(TKwMainForm& Form) {
  const std::string Start = "files://Res/Index.html";
  bool Ended = false;
  // The window's own load-end handler still runs first. It is put back before returning, because
  // the new lambda holds references to this function's locals.
  auto Previous = Form.chrmInterface.OnLoadEnd;
  Form.chrmInterface.OnLoadEnd = [&Ended, &Form, &Start, Previous] {
    if (Previous) Previous();
    // Only a load that ends at Start counts; a late load end from an earlier page sets Ended back
    // to false.
    Ended = Form.chrmInterface.CurrentUrl() == Start;
  };
  // The mark goes on before loading, so PageIs accepts only the new document and not the page
  // already shown, even when that is the start page.
  MarkPage(Form.chrmInterface);
  Form.chrmInterface.Load(Start);
  const bool Shown = PumpUntil([&] { return Ended && PageIs(Form.chrmInterface, Start); }, 15.0);
  Form.chrmInterface.OnLoadEnd = Previous;
  EXPECT_TRUE(Shown) << "the start page did not load: " << ShownPage(Form.chrmInterface);
}

std::string EvalInPage(TChromium& Browser, const std::string& Expression, double Seconds) {
  // Unique per call, so that a late answer to an earlier call that timed out is not taken.
  static int Count = 0;
  // The first call tags with "@@eval1:", the next with "@@eval2:", and so on.
  const std::string Tag = "@@eval" + std::to_string(++Count) + ":";
  std::optional<std::string> Result;
  auto Previous = Browser.OnConsoleMessage;
  Browser.OnConsoleMessage = [&Result, &Tag, Previous](const std::string& Message,
                                                       const std::string& Source, int Line) {
    if (Message.starts_with(Tag)) {
      Result = Message.substr(Tag.size());
      // A tagged message is consumed here and does not reach the earlier handler.
      return RV_HANDLED;
    }
    return Previous ? Previous(Message, Source, Line) : RV_CONTINUE;
  };
  // String() makes any value printable, so undefined arrives as "undefined"; Expression is pasted
  // into the script as it stands.
  Browser.ExecuteJavaScript("console.log('" + Tag + "' + String(" + Expression + "))", "", 0);
  PumpUntil([&] { return Result.has_value(); }, Seconds);
  // The handler refers to Result and Tag, so the previous handler is restored before they go out
  // of scope.
  Browser.OnConsoleMessage = Previous;
  return Result.value_or("");
}

namespace {

// Set on a page by MarkPage, numbered: a new document has no mark, and a document brought
// back from the history (which keeps its script state) has an older one.
constexpr const char* PageMark = "OldDocument";
// The latest number handed out, shared by NewMark and PageState; the page's mark is compared
// against it.
int LatestMark = 0;

// The script that marks the page shown with a new number.
std::string NewMark() {
  // With LatestMark at 4 this yields "window.OldDocument = 5" and leaves LatestMark at 5.
  return std::string("window.") + PageMark + " = " + std::to_string(++LatestMark);
}

// The address, ready state, whether the page holds the latest mark, and Probe, in one
// evaluation. A long list that is still filling after the load is not ready yet.
std::string PageState(TChromium& Browser, const std::string& Probe) {
  return EvalInPage(Browser, std::string("location.href + ' ' + (window.Ordwell && Ordwell.Fill "
                                         "&& !Ordwell.Fill.Whole() ? 'filling' : "
                                         "document.readyState) + ' ' + (") +
                                 "window." + PageMark + " === " + std::to_string(LatestMark) +
                                 ") + ' ' + (" + Probe + ")");
}

}  // namespace

void MarkPage(TChromium& Browser) {
  // The value of the assignment comes back as text and is discarded.
  EvalInPage(Browser, NewMark());
}

bool PageIs(TChromium& Browser, const std::string& Url, const std::string& Probe,
            const std::string& Expected) {
  // The third word must be false: the document lacks the latest mark, so it is not the one that
  // was shown when MarkPage last ran.
  return PageState(Browser, Probe) == Url + " complete false " + Expected;
}

bool MarkedPageIs(TChromium& Browser, const std::string& Url, const std::string& Probe,
                  const std::string& Expected) {
  // The third word must be true: the document marked last is still the one shown.
  return PageState(Browser, Probe) == Url + " complete true " + Expected;
}

bool WaitForPage(TChromium& Browser, const std::string& Url, const std::string& Probe,
                 const std::string& Expected, double Seconds) {
  return PumpUntil([&] { return PageIs(Browser, Url, Probe, Expected); }, Seconds);
}

std::string ShownPage(TChromium& Browser) {
  // The probe is the page's text, so a failure message shows the address, state, mark and content.
  return PageState(Browser, "document.body.innerText");
}

void UiTest::SetUp() {
  static int Counter = 0;
  // The process ID and a per-process counter keep each test's root apart, for example
  // ordwell-ui-1234-2 for this process's second test; leftovers under the same name are removed
  // first.
  const fs::path Root = fs::path(g_get_tmp_dir()) / ("ordwell-ui-" + std::to_string(getpid()) +
                                                     "-" + std::to_string(++Counter));
  fs::remove_all(Root);
  fs::create_directories(Root);
  setenv("XDG_CONFIG_HOME", (Root / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (Root / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (Root / "cache").c_str(), 1);
  // Settings go to an INI file under the test's own config home.
  TKCRegistryKeyValue::RootKey = (Root / "config" / "ordwell" / "registry.ini").string();
  TKCRegistryKeyValue::KeyPath = "Software\\Kalvoro\\Ordwell\\KeyValue\\";
  FFolder = (Root / "store").string() + "/";
  // Any earlier test's connection is closed before the store folder is switched and a database is
  // created and opened in it.
  CloseDataBase();
  SetDataBaseStoreDir(FFolder);
  fs::create_directories(FFolder);
  CreateDataBase(GetDataBaseFileName());
  OpenDataBase();
  // Every test starts from a new undo-capable data access over the new database.
  GlobalDataAccess = std::make_shared<TKCUndoDataAccess>(std::make_shared<TKCDataAccess>());

  SetMessageBoxHook([this](const TKTMessageBoxRequest& Request) {
    FBoxes.push_back(Request);
    // With nothing queued, a yes/no box is answered Yes and every other box OK; queued answers are
    // used oldest first.
    if (FBoxAnswers.empty())
      return static_cast<int>(Request.Buttons == Gtk::BUTTONS_YES_NO ? Gtk::RESPONSE_YES
                                                                     : Gtk::RESPONSE_OK);
    const int Answer = FBoxAnswers.front();
    FBoxAnswers.pop_front();
    return Answer;
  });
  SetSaveDialogHook([this](const TKTSaveDialogRequest& Request) -> std::optional<std::string> {
    FSaveDialogs.push_back(Request);
    // With nothing queued, the dialog gets no file name.
    if (FSaveAnswers.empty()) return std::nullopt;
    auto Answer = FSaveAnswers.front();
    FSaveAnswers.pop_front();
    return Answer;
  });
  SetOpenDialogHook([this](const TKTOpenDialogRequest& Request) -> std::optional<std::string> {
    FOpenDialogs.push_back(Request);
    if (FOpenAnswers.empty()) return std::nullopt;
    auto Answer = FOpenAnswers.front();
    FOpenAnswers.pop_front();
    return Answer;
  });
  SetModalHook([this](Gtk::Dialog& Dialog) {
    // Every modal form is counted; without FModal it ends with mrCancel.
    ++FModalCount;
    return FModal ? FModal(Dialog) : static_cast<int>(mrCancel);
  });
}

void UiTest::TearDown() {
  // The hooks capture this, so they are cleared before the fixture goes away.
  SetMessageBoxHook({});
  SetSaveDialogHook({});
  SetOpenDialogHook({});
  SetModalHook({});
  // The data access is dropped before the database is closed.
  GlobalDataAccess.reset();
  CloseDataBase();
  std::error_code Ec;
  // FFolder is Root/store/: the first parent_path only strips the trailing slash, and the second
  // gives Root, which is removed with everything in it.
  fs::remove_all(fs::path(FFolder).parent_path().parent_path(), Ec);
}

std::int32_t UiTest::AddSoftware(const std::string& Name, TKTStatus Status) {
  TKTSoftware Software;
  Software.SoftwareName = Name;
  Software.Status = Status;
  Software.CreatedTime = 45000.5;
  EXPECT_EQ(0, GlobalDataAccess->GetSoftwares()->InsertSoftware(Software));
  // The new software's ID is read from the last entry of the full list.
  return static_cast<std::int32_t>(Softwares().back().ID);
}

std::int32_t UiTest::AddVersion(std::int32_t SoftwareID, const std::string& VersionString,
                                const std::string& VersionName, TKTStatus Status) {
  TKTVersion Version;
  Version.VersionString = VersionString;
  Version.VersionName = VersionName;
  Version.Status = Status;
  Version.StartTime = 45000.5;
  Version.EndTime = 45001.25;
  auto Versions = GlobalDataAccess->GetVersions();
  EXPECT_EQ(0, Versions->InsertVersion(SoftwareID, Version));
  TKTVersions List;
  // The new version's ID is taken from the last of that software's versions.
  Versions->GetVersionList(SoftwareID, List);
  return List.back().ID;
}

std::int32_t UiTest::AddItem(std::int32_t SoftwareID, std::int32_t VersionID,
                             const std::string& SortDescription, TKTItemType ItemType) {
  TKTItem Item;
  Item.SortDescription = SortDescription;
  Item.ItemType = ItemType;
  Item.CreatedTime = 45000.5;
  auto Items = GlobalDataAccess->GetItems();
  EXPECT_EQ(0, Items->InsertItem(SoftwareID, VersionID, Item));
  TKTItems List;
  // itAll lists items of every type, so the item just added is among them whatever its ItemType.
  Items->GetItemList(SoftwareID, VersionID, itAll, List);
  return List.back().ID;
}

TKTSoftwares UiTest::Softwares() {
  TKTSoftwares List;
  EXPECT_EQ(0, GlobalDataAccess->GetSoftwares()->GetSoftwareList(List));
  return List;
}

void UiTest::BreakWrites() {
  // Same file, but read-only, so data access that goes through GlobalDataBase fails on writes.
  GlobalDataBase =
      std::make_unique<TSQLiteDatabase>(FFolder + "ordwell.db", TSQLiteOpenMode::ReadOnly);
}

MainFormTest::~MainFormTest() = default;

void MainFormTest::SetUp() {
  UiTest::SetUp();
  // Runs before the shared window exists, so settings written here are read when the window is
  // first made.
  BeforeWindow();
  // If the shared window never mapped, SetUp stops here with Form still null and the test body
  // does not run.
  ASSERT_NO_FATAL_FAILURE(Form = &SharedMainForm());
}

std::string MainFormTest::Eval(const std::string& Expression) {
  return EvalInPage(Form->chrmInterface, Expression);
}

void MainFormTest::MarkPage() {
  ::MarkPage(Form->chrmInterface);
}

bool MainFormTest::MarkedPageIs(const std::string& Url, const std::string& Probe,
                                const std::string& Expected) {
  return ::MarkedPageIs(Form->chrmInterface, Url, Probe, Expected);
}

bool MainFormTest::WaitForPage(const std::string& Url, const std::string& Probe,
                               const std::string& Expected, double Seconds) {
  return ::WaitForPage(Form->chrmInterface, Url, Probe, Expected, Seconds);
}

void MainFormTest::Open(const std::string& Url) {
  // The mark goes on before Load, so a reload of the same address is still told apart.
  MarkPage();
  Form->chrmInterface.Load(Url);
  ASSERT_TRUE(WaitForPage(Url)) << Url << ": " << ShownPage();
}

bool MainFormTest::RunAndWaitFor(const std::string& Action, const std::string& Url,
                                 const std::string& Probe, const std::string& Expected) {
  // The mark and Action run in one evaluation, mark first, so no other document can come in
  // between.
  Eval("(" + NewMark() + ", " + Action + ", 1)");
  return WaitForPage(Url, Probe, Expected);
}

bool MainFormTest::KeyAndWaitFor(guint Key, guint State, const std::string& Url) {
  MarkPage();
  SendKey(GTK_WIDGET(Form->gobj()), Key, State);
  return WaitForPage(Url);
}

void MainFormTest::TearDown() {
  // The test's own window goes first. FOwnMade starts false in every new fixture, so only tests
  // that called OpenWindow hand the schemes back.
  FOwn.reset();
  // A window of the test took the page schemes over; the shared one takes them back.
  if (FOwnMade) SharedMainForm().FormCreate();
  UiTest::TearDown();
}

TKwMainForm& MainFormTest::OpenWindow() {
  FOwn = std::make_unique<TKwMainForm>();
  FOwnMade = true;
  FOwn->set_title("Ordwell");
  FOwn->show();
  // A failure to map is recorded but is not fatal, so the window is returned anyway.
  EXPECT_TRUE(PumpUntil([&] { return FOwn->get_mapped(); }));
  PumpFor(0.3);
  return *FOwn;
}

std::string MainFormTest::ShownPage() {
  return ::ShownPage(Form->chrmInterface);
}

std::string MainFormTest::StatusText() {
  std::string Text;
  // The text of every label in the status bar's message area is concatenated; the result is ""
  // when that area is not a container.
  if (auto* Area = dynamic_cast<Gtk::Container*>(Form->stat1.get_message_area())) {
    for (Gtk::Widget* Child : Area->get_children())
      if (auto* Label = dynamic_cast<Gtk::Label*>(Child)) Text += Label->get_text();
  }
  return Text;
}
