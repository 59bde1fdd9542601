// The pages' own script in the real WebKit view of the main window: buttons, filters,
// keyboard, confirmations and the add form reach the commands they stand for.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <vector>

#include "browser/CommandUrls.h"
#include "browser/UndoBar.h"
#include "data/records/IDataAccess.h"
#include "data/sqlite/DataBase.h"
#include "engine/webkit/Chromium.h"
#include "support/SQLiteQuery.h"
#include "support/UiTestSupport.h"
#include "ui/Main.h"
#include "ui/ModalResult.h"

namespace {

class PagesGuiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(FForm = &SharedMainForm());
  }

  // The value of Expression in the page, as text; empty when the page did not answer.
  std::string Eval(const std::string& Expression) {
    return EvalInPage(FForm->chrmInterface, Expression);
  }

  // The page's address, its ready state ("filling" until every entry of a long list is in),
  // and whether it is a new document, in one answer.
  static constexpr const char* Loaded =
      "location.href + ' ' + (window.Ordwell && Ordwell.Fill && !Ordwell.Fill.Whole() ? "
      "'filling' : document.readyState) + ' ' + typeof OldDocument";
  // Waits for a new document at Url, loaded and whole.
  bool WaitForNew(const std::string& Url) {
    return PumpUntil([&] { return Eval(Loaded) == Url + " complete undefined"; }, 15.0);
  }

  // Runs Action in the page, then waits for a new document at Url, fully loaded.
  bool RunAndWaitFor(const std::string& Action, const std::string& Url) {
    Eval("(window.OldDocument = 1, " + Action + ", 1)");
    return WaitForNew(Url);
  }

  // Loaded, with the step of the undo bar the page shows.
  static inline const std::string LoadedWithBar =
      std::string(Loaded) +
      " + ' ' + (document.querySelector('.UndoBar') || {dataset: {}}).dataset.step";
  // What LoadedWithBar gives for the list at ListUrl loaded after a delete: the list's own
  // address, the answer the delete keeps, with the bar of the step the delete keeps.
  static std::string AfterDelete(const std::string& ListUrl) {
    return ListUrl + " complete undefined " +
           std::to_string(LastUndoStep(GlobalDataAccess->History()) + 1);
  }
  // Runs a delete in the page, then waits for its list as AfterDelete(ListUrl) tells.
  bool DeleteAndWaitFor(const std::string& Action, const std::string& ListUrl) {
    const std::string Expected = AfterDelete(ListUrl);
    Eval("(window.OldDocument = 1, " + Action + ", 1)");
    return PumpUntil([&] { return Eval(LoadedWithBar) == Expected; }, 15.0);
  }

  void Open(const std::string& Url) {
    Eval("window.OldDocument = 1");
    FForm->chrmInterface.Load(Url);
    ASSERT_TRUE(WaitForNew(Url)) << Url;
  }

  // Types Text into the page's field FieldId with key presses sent to the web view, as a
  // person's keyboard would.
  void TypeInto(const std::string& FieldId, const std::string& Text) {
    GtkWidget* View = FForm->chrmInterface.Widget();
    gtk_widget_grab_focus(View);
    const std::string Before = FieldValue(FieldId);
    Eval("document.getElementById('" + FieldId + "').focus()");
    for (const char Char : Text) {
      const guint Key = gdk_unicode_to_keyval(static_cast<unsigned char>(Char));
      SendKey(View, Key);
    }
    // The keys reach the page's process in their own time; a loaded machine takes longer.
    PumpUntil([&] { return FieldValue(FieldId) == Before + Text; }, 10.0);
  }

  // Presses the form's own submit button; true when the page then shows the failure note
  // and is still the same document.
  bool SubmitAndWaitForFailure(const std::string& FormAction) {
    Eval("(window.OldDocument = 1, document.querySelector('form[action$=\"" + FormAction +
         "\"] [type=submit]').click(), 1)");
    return PumpUntil(
        [&] {
          return Eval("typeof OldDocument + ' ' + !!document.querySelector('.FormFailure')") ==
                 "number true";
        },
        15.0);
  }

  std::string FieldValue(const std::string& FieldId) {
    return Eval("document.getElementById('" + FieldId + "').value");
  }

  TKTItem StoredItem(std::int32_t ID) {
    TKTItem Item;
    GlobalDataAccess->GetItems()->GetItem(ID, Item);
    return Item;
  }

  TKwMainForm* FForm = nullptr;
};

TEST_F(PagesGuiTest, ItemButtonsAndTypeFilter) {
  const std::int32_t ID = AddSoftware("Buttons");
  const std::int32_t Version = AddVersion(ID, "1.0", "One");
  const std::int32_t Item = AddItem(ID, Version, "Crash", itNeed);
  const std::string Entry = "#Items" + std::to_string(Item);
  Open(ItemsPageUrl(ID, Version));

  EXPECT_TRUE(RunAndWaitFor("SelectedItem(" + std::to_string(Item) + "), document.querySelector('" +
                                Entry + " button[title=\"make this item as a bug\"]').click()",
                            ItemsPageUrl(ID, Version)));
  EXPECT_EQ(itBug, StoredItem(Item).ItemType);
  EXPECT_EQ("Bug", Eval("document.querySelector('" + Entry + " .ItemType').textContent"));

  EXPECT_TRUE(
      RunAndWaitFor("MakeProcessing(" + std::to_string(Item) + ")", ItemsPageUrl(ID, Version)));
  EXPECT_EQ(stProcessing, StoredItem(Item).Status);

  EXPECT_TRUE(RunAndWaitFor("ShowItemType(2)", ItemsPageUrl(ID, Version) + "&ItemType=2"));
  EXPECT_EQ("true", Eval("document.querySelector('[data-item-type=\"2\"]')"
                         ".getAttribute('aria-pressed') === 'true'"));
  EXPECT_EQ("Have No data. Click here to Add",
            Eval("document.querySelector('ul.List li').textContent"));
}

// The background commands ask for the addresses the program answers, and the versions button
// goes back to the software's page.
TEST_F(PagesGuiTest, PageFunctionsAskForTheirCommands) {
  const std::int32_t ID = AddSoftware("Asked");
  const std::int32_t Version = AddVersion(ID, "1.0", "One");
  const std::int32_t Item = AddItem(ID, Version, "Crash", itNeed);
  Open(ItemsPageUrl(ID, Version));
  Eval("SelectedItem(" + std::to_string(Item) + ")");
  Eval(
      "(window.Asked = [], window.fetch = function (url) { Asked.push(url); "
      "return Promise.resolve(); }, Export(), EditItem(), AddSoftware(), BackUp(), GetHelp(), "
      "ReleaseNotes(), 1)");
  const std::string Ids = "SoftwareID=" + std::to_string(ID);
  EXPECT_EQ(CommandUrl("Export", Ids) + " " +
                CommandUrl("EditItem", Ids + "&VersionID=" + std::to_string(Version) +
                                           "&ItemID=" + std::to_string(Item)) +
                " " + CommandUrl("AddSoftware") + " " + CommandUrl("BackUp") + " " +
                CommandUrl("GetHelp") + " " + CommandUrl("ReleaseNotes", Ids),
            Eval("Asked.join(' ')"));
  EXPECT_TRUE(RunAndWaitFor("ListVersions()", VersionsPageUrl(ID)));
}

TEST_F(PagesGuiTest, EditKeepsThePageAndDeleteWaitsForConfirmation) {
  const std::int32_t ID = AddSoftware("Versions");
  const std::int32_t Doomed = AddVersion(ID, "1.0", "One");
  const std::int32_t Kept = AddVersion(ID, "2.0", "Two");
  Open(VersionsPageUrl(ID));
  EXPECT_EQ("true", Eval("document.querySelector('[data-needs-selection]').disabled"));
  Eval("SelectedVersion(" + std::to_string(Doomed) + ")");
  EXPECT_EQ("false", Eval("document.querySelector('[data-needs-selection]').disabled"));

  // The edit dialog opens from a background call; the page and its selection stay.
  int Dialogs = 0;
  FModal = [&](Gtk::Dialog&) {
    ++Dialogs;
    return mrCancel;
  };
  Eval("EditVersion()");
  ASSERT_TRUE(PumpUntil([&] { return Dialogs == 1; }));
  PumpFor(0.3);
  EXPECT_EQ("Version" + std::to_string(Doomed) + " undefined",
            Eval("document.querySelector('li.Selected').id + ' ' + typeof OldDocument"));

  Eval("(window.confirm = function () { return false; }, DeleteVersion(), 1)");
  PumpFor(0.3);
  TKTVersions Versions;
  GlobalDataAccess->GetVersions()->GetVersionList(ID, Versions);
  EXPECT_EQ(2u, Versions.size());

  EXPECT_TRUE(DeleteAndWaitFor("window.confirm = function () { return true; }, DeleteVersion()",
                               VersionsPageUrl(ID)));
  Versions.clear();
  GlobalDataAccess->GetVersions()->GetVersionList(ID, Versions);
  ASSERT_EQ(1u, Versions.size());
  EXPECT_EQ(Kept, Versions[0].ID);
}

// The list answers real keys: arrows, Home and End move the selection with the one tab stop,
// Enter opens the entry under the keyboard and Delete asks about it; each entry gets its role.
TEST_F(PagesGuiTest, ListKeysMoveOpenAndDelete) {
  const std::int32_t ID = AddSoftware("Keys");
  const std::int32_t Version = AddVersion(ID, "1.0", "One");
  const std::int32_t Items[] = {AddItem(ID, Version, "First", itNeed),
                                AddItem(ID, Version, "Second", itBug),
                                AddItem(ID, Version, "Third", itFixed)};
  Open(ItemsPageUrl(ID, Version));
  Eval(
      "(window.Asked = [], window.fetch = function (url) { Asked.push(url); "
      "return Promise.resolve(); }, window.confirm = function (text) { Asked.push(text); "
      "return false; }, 1)");
  GtkWidget* View = FForm->chrmInterface.Widget();
  gtk_widget_grab_focus(View);
  Eval("(document.querySelector('ul.List > li').focus(), 1)");
  const auto State = [&] {
    return Eval(
        "Ordwell.Selected + ' ' + document.querySelectorAll('ul.List > li[tabindex=\"0\"]')"
        ".length + ' ' + (document.activeElement.id || '-')");
  };
  const auto Entry = [&](int Index) { return "Items" + std::to_string(Items[Index]); };
  EXPECT_EQ(std::to_string(Items[0]) + " 1 " + Entry(0), State());
  const struct {
    guint Key;
    int Index;
  } Moves[] = {{GDK_KEY_Down, 1}, {GDK_KEY_End, 2},  {GDK_KEY_Down, 2},
               {GDK_KEY_Up, 1},   {GDK_KEY_Home, 0}, {GDK_KEY_Up, 0}};
  for (const auto& Move : Moves) {
    SendKey(View, Move.Key);
    PumpFor(0.2);
    EXPECT_EQ(std::to_string(Items[Move.Index]) + " 1 " + Entry(Move.Index), State()) << Move.Key;
  }
  SendKey(View, GDK_KEY_Down);
  SendKey(View, GDK_KEY_Return);
  SendKey(View, GDK_KEY_Delete);
  PumpFor(0.3);
  EXPECT_EQ(CommandUrl("EditItem", "SoftwareID=" + std::to_string(ID) +
                                       "&VersionID=" + std::to_string(Version) +
                                       "&ItemID=" + std::to_string(Items[1])) +
                "|Delete the item \"Second\"?",
            Eval("Asked.join('|')"));
  EXPECT_EQ("3", Eval("document.querySelectorAll('ul.List > li[role=\"option\"]').length"));
}

// The page's own confirm() goes to the program's question box, which names what is deleted;
// Cancel keeps it, OK deletes it.
TEST_F(PagesGuiTest, DeleteConfirmationsNameTheVersionOrItem) {
  const std::int32_t ID = AddSoftware("Named");
  const std::int32_t Version = AddVersion(ID, "1.0", "First light");
  const std::int32_t Item = AddItem(ID, Version, "Crash <on> start");
  auto Count = [&](bool Items) {
    TKTVersions Versions;
    TKTItems ItemList;
    GlobalDataAccess->GetVersions()->GetVersionList(ID, Versions);
    GlobalDataAccess->GetItems()->GetItemList(ID, Version, itAll, ItemList);
    return Items ? ItemList.size() : Versions.size();
  };
  struct TCase {
    std::string Page;
    std::string Select;
    const char* Delete;
    const char* Question;
    bool Items;
  };
  // The item first: its page needs the version.
  const TCase Cases[] = {
      {ItemsPageUrl(ID, Version), "SelectedItem(" + std::to_string(Item) + ")", "DeleteItem()",
       "Delete the item \"Crash <on> start\"?", true},
      {VersionsPageUrl(ID), "SelectedVersion(" + std::to_string(Version) + ")", "DeleteVersion()",
       "Delete the version \"1.0 First light\"?", false},
  };
  for (const TCase& Case : Cases) {
    Open(Case.Page);
    Eval(Case.Select);
    FBoxes.clear();
    FBoxAnswers = {Gtk::RESPONSE_CANCEL};
    Eval(std::string("(") + Case.Delete + ", 1)");
    ASSERT_EQ(1u, FBoxes.size()) << Case.Delete;
    EXPECT_EQ(Case.Question, FBoxes[0].Text);
    EXPECT_EQ("Ordwell", FBoxes[0].Caption);
    EXPECT_EQ(Gtk::BUTTONS_OK_CANCEL, FBoxes[0].Buttons);
    PumpFor(0.3);
    EXPECT_EQ(1u, Count(Case.Items)) << Case.Delete;

    FBoxAnswers = {Gtk::RESPONSE_OK};
    EXPECT_TRUE(DeleteAndWaitFor(Case.Delete, Case.Page)) << Case.Delete;
    EXPECT_EQ(0u, Count(Case.Items)) << Case.Delete;
  }
}

TEST_F(PagesGuiTest, KeyboardOpensAVersionAndTheAddFormStoresTheItem) {
  const std::int32_t ID = AddSoftware("Keys");
  const std::int32_t Version = AddVersion(ID, "1.0", "One");
  Open(VersionsPageUrl(ID));
  EXPECT_TRUE(
      RunAndWaitFor("document.querySelector('ul.List li').dispatchEvent("
                    "new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}))",
                    ItemsPageUrl(ID, Version)));

  EXPECT_TRUE(
      RunAndWaitFor("DisplayAddItems(),"
                    "document.getElementById('edtSortDescription').value = 'Caf\\u00e9 & <b>',"
                    "document.getElementById('edtNotes').value = 'line 1\\nline 2',"
                    "document.querySelector('input[name=ItemType][value=\"1\"]').checked = true,"
                    "document.querySelector('form[action$=\"AddItem\"] [type=submit]').click()",
                    ItemsPageUrl(ID, Version)));
  TKTItems Items;
  GlobalDataAccess->GetItems()->GetItemList(ID, Version, itAll, Items);
  ASSERT_EQ(1u, Items.size());
  EXPECT_EQ("Caf\xC3\xA9 & <b>", Items[0].SortDescription);
  EXPECT_EQ("line 1\r\nline 2", Items[0].Notes);
  EXPECT_EQ(itBug, Items[0].ItemType);
  // Stored markup shows as text.
  EXPECT_EQ("Caf\xC3\xA9 & <b>", Eval("document.querySelector('.SortDescription').textContent"));
}

// An add refused by the store leaves the typed form in place, with the reason above it.
TEST_F(PagesGuiTest, ARefusedAddKeepsWhatWasTyped) {
  const std::int32_t ID = AddSoftware("Kept");
  const std::int32_t Version = AddVersion(ID, "1.0", "One");
  Open(ItemsPageUrl(ID, Version));
  Eval("DisplayAddItems()");
  TypeInto("edtSortDescription", "Typed by hand");
  TypeInto("edtNotes", "Some notes");
  Eval("document.querySelector('input[name=ItemType][value=\"1\"]').checked = true");
  ASSERT_EQ("Typed by hand", FieldValue("edtSortDescription"));
  // The version goes while its page is open.
  ASSERT_EQ(0, GlobalDataAccess->GetVersions()->DeleteVersion(Version));

  ASSERT_TRUE(SubmitAndWaitForFailure("AddItem"));
  EXPECT_EQ(ItemsPageUrl(ID, Version), Eval("location.href"));
  EXPECT_EQ("Typed by hand", FieldValue("edtSortDescription"));
  EXPECT_EQ("Some notes", FieldValue("edtNotes"));
  EXPECT_EQ("true", Eval("document.querySelector('input[name=ItemType][value=\"1\"]').checked"));
  EXPECT_EQ("false", Eval("document.getElementById('AddItemPanel').hidden"));
  EXPECT_EQ("Not saved: The software has no version with ID " + std::to_string(Version) +
                " (it may have been deleted): the item was not added.",
            Eval("document.querySelector('#AddItemPanel .FormFailure').textContent"));
  ASSERT_EQ(1u, FBoxes.size());  // the error box said it too
  TKTItems Items;
  GlobalDataAccess->GetItems()->GetItemList(ID, Version, itAll, Items);
  EXPECT_TRUE(Items.empty());

  // A read-only database: the version form keeps its text the same way.
  Open(VersionsPageUrl(ID));
  Eval("DisplayAddVersion()");
  TypeInto("edtVersionString", "2.0 beta");
  TypeInto("edtVersionName", "Summer");
  BreakWrites();
  ASSERT_TRUE(SubmitAndWaitForFailure("AddVersion"));
  EXPECT_EQ("2.0 beta", FieldValue("edtVersionString"));
  EXPECT_EQ("Summer", FieldValue("edtVersionName"));
  // Said in words, with the file: no statement and no SQLite message.
  EXPECT_EQ("Not saved: The database \"" + GetDataBaseFileName() +
                "\" cannot be written: Ordwell has it open for reading only",
            Eval("document.querySelector('#AddVersionPanel .FormFailure').textContent"));
  TKTVersions Versions;
  GlobalDataAccess->GetVersions()->GetVersionList(ID, Versions);
  EXPECT_TRUE(Versions.empty());
}

// The list pages' own memory of their place, their filters and sort: each test starts and
// ends without a remembered place, since every test's database numbers its rows from 1.
class ListPagesGuiTest : public PagesGuiTest {
 protected:
  void SetUp() override {
    PagesGuiTest::SetUp();
    Forget();
  }
  void TearDown() override {
    Forget();
    PagesGuiTest::TearDown();
  }
  // The page shown would note its place again as it goes.
  void Forget() {
    Eval(
        "(window.Ordwell && Ordwell.Place && (Ordwell.Place.Save = function () {}),"
        " sessionStorage.clear(), 1)");
  }

  std::int32_t PutItem(std::int32_t SoftwareID, std::int32_t VersionID,
                       const std::string& Description, TKTItemType Type, TKTStatus Status,
                       double Created = 45000.0) {
    TKTItem Item;
    Item.SortDescription = Description;
    Item.ItemType = Type;
    Item.Status = Status;
    Item.CreatedTime = Created;
    EXPECT_EQ(0, GlobalDataAccess->GetItems()->InsertItem(SoftwareID, VersionID, Item));
    return std::stoi(GlobalDataBase->GetTableString("SELECT max(ID) FROM Items"));
  }

  // The IDs of the entries shown, in the list's order, separated by blanks.
  std::string Shown() {
    return Eval(
        "Ordwell.Entries().filter(function (e) { return e.id && e.offsetParent !== null; })"
        ".map(Ordwell.EntryID).join(' ')");
  }

  std::string Chosen() {
    return Eval("Ordwell.Chosen.slice().sort(function (a, b) { return a - b; }).join(' ')");
  }

  // A real click (with the modifiers State) on the entry's header, scrolled into view first.
  void ClickEntry(std::int32_t ItemID, guint State = 0) {
    const std::string Header = "#Items" + std::to_string(ItemID) + " .SortDescription";
    Eval("document.querySelector('" + Header + "').scrollIntoView({block: 'center'})");
    ClickOn(Header, State);
  }

  // A real click on the element Selector names (written without single quotes), where it is
  // shown now: near the left end of a text, in the middle of anything else.
  void ClickOn(const std::string& Selector, guint State = 0) {
    const std::string Where =
        Eval("(function () { var e = document.querySelector('" + Selector +
             "'), r = e.getBoundingClientRect(); return Math.round(e.tagName === 'BUTTON' ?"
             " r.left + r.width / 2 : r.left + 10) + ' ' + Math.round(r.top + r.height / 2);"
             " })()");
    const std::size_t Blank = Where.find(' ');
    ASSERT_NE(std::string::npos, Blank) << Selector << ": " << Where;
    SendClick(FForm->chrmInterface.Widget(), std::stoi(Where.substr(0, Blank)),
              std::stoi(Where.substr(Blank + 1)), State);
    PumpFor(0.3);
  }

  // Sends the window the key, then waits for a new document at Url, fully loaded.
  bool KeyAndWaitFor(guint Key, guint State, const std::string& Url) {
    Eval("window.OldDocument = 1");
    SendKey(GTK_WIDGET(FForm->gobj()), Key, State);
    return WaitForNew(Url);
  }

  // Clicks Selector for real, then waits for a new document at Url, fully loaded.
  bool ClickAndWaitFor(const std::string& Selector, const std::string& Url) {
    Eval("window.OldDocument = 1");
    ClickOn(Selector);
    return WaitForNew(Url);
  }

  // The distance of the element Selector names from the top of the view, in whole pixels.
  std::string Top(const std::string& Selector) {
    return Eval("Math.round(document.querySelector('" + Selector +
                "').getBoundingClientRect().top)");
  }

  // The file's count of rows matching Where, read with a connection of its own.
  std::int64_t ItemsWhere(const std::string& Where) {
    return QueryInt(GetDataBaseFileName(), "SELECT COUNT(*) FROM Items WHERE " + Where);
  }
};

// Each filter button counts what the page shows when it is pressed: the type buttons count
// items of the status chosen, the status buttons items of the type chosen.
TEST_F(ListPagesGuiTest, FilterButtonsCountWhatTheyWouldShow) {
  const std::int32_t ID = AddSoftware("Counted");
  const std::int32_t Version = AddVersion(ID, "1.0", "One");
  const std::int32_t Other = AddVersion(ID, "2.0", "Two");
  PutItem(ID, Version, "n1", itNeed, stWaiting);
  PutItem(ID, Version, "n2", itNeed, stFinished);
  PutItem(ID, Version, "b1", itBug, stWaiting);
  PutItem(ID, Version, "b2", itBug, stWaiting);
  PutItem(ID, Version, "b3", itBug, stProcessing);
  PutItem(ID, Version, "f1", itFixed, stFinished);
  PutItem(ID, Other, "elsewhere", itBug, stWaiting);
  struct TCase {
    const char* TypeQuery;     // the type filter, in the address
    const char* Status;        // the status filter
    const char* TypeCounts;    // All, Needs, Bugs, Fixed
    const char* StatusCounts;  // All, Waiting, Processing, Finished
  };
  const TCase Cases[] = {
      {"", "", "6 2 3 1", "6 3 1 2"},
      {"", "0", "3 1 2 0", "6 3 1 2"},
      {"&ItemType=1", "", "6 2 3 1", "3 2 1 0"},
      {"&ItemType=1", "0", "3 1 2 0", "3 2 1 0"},
      {"&ItemType=2", "1", "1 0 1 0", "1 0 0 1"},
  };
  for (const TCase& Case : Cases) {
    Open(ItemsPageUrl(ID, Version) + Case.TypeQuery);
    Eval(std::string("document.querySelector('[data-status-filter=\"") + Case.Status +
         "\"]').click()");
    const std::string Label = std::string(Case.TypeQuery) + " status " + Case.Status;
    EXPECT_EQ(Case.TypeCounts,
              Eval("Array.prototype.map.call(document.querySelectorAll('[data-item-type] .Count'),"
                   " function (c) { return c.textContent; }).join(' ')"))
        << Label;
    EXPECT_EQ(Case.StatusCounts,
              Eval("Array.prototype.map.call(document.querySelectorAll('[data-status-filter] "
                   ".Count'), function (c) { return c.textContent; }).join(' ')"))
        << Label;
    // The pressed buttons' count is what the list shows.
    EXPECT_EQ(Eval("document.querySelector('[data-status-filter][aria-pressed=true] "
                   ".Count').textContent"),
              Eval("String(Ordwell.Entries().filter(function (e) {"
                   " return e.id && e.offsetParent !== null; }).length)"))
        << Label;
  }
  // A status no item has says so.
  Open(ItemsPageUrl(ID, Version) + "&ItemType=2");
  Eval("Ordwell.ShowStatus('')");
  EXPECT_EQ("true", Eval("document.getElementById('NoneShown').hidden"));
  Eval("Ordwell.ShowStatus('0')");
  EXPECT_EQ("false", Eval("document.getElementById('NoneShown').hidden"));
  EXPECT_EQ("", Shown());
}

TEST_F(ListPagesGuiTest, ItemsSortByEachColumnBothWays) {
  const std::int32_t ID = AddSoftware("Sorted");
  const std::int32_t Version = AddVersion(ID, "1.0", "One");
  const std::int32_t A = PutItem(ID, Version, "item 10", itFixed, stWaiting, 45003.0);
  const std::int32_t B = PutItem(ID, Version, "Item 9", itNeed, stFinished, 45001.5);
  const std::int32_t C = PutItem(ID, Version, "apple", itBug, stProcessing, 45002.0);
  const std::int32_t D = PutItem(ID, Version, "zebra", itNeed, stWaiting, 45001.0);
  const auto Ids = [](std::initializer_list<std::int32_t> List) {
    std::string Text;
    for (const std::int32_t One : List) Text += (Text.empty() ? "" : " ") + std::to_string(One);
    return Text;
  };
  struct TCase {
    const char* Key;
    std::string Ascending;   // equal keys in ID order
    std::string Descending;  // the exact reverse
  };
  const TCase Cases[] = {
      {"id", Ids({A, B, C, D}), Ids({D, C, B, A})},
      {"type", Ids({B, D, C, A}), Ids({A, C, D, B})},
      {"status", Ids({A, D, C, B}), Ids({B, C, D, A})},
      // Without case, and numbers in the text by value.
      {"description", Ids({C, B, A, D}), Ids({D, A, B, C})},
      {"created", Ids({D, B, C, A}), Ids({A, C, B, D})},
  };
  Open(ItemsPageUrl(ID, Version));
  for (const TCase& Case : Cases) {
    const std::string Button =
        std::string("document.querySelector('[data-sort=\"") + Case.Key + "\"]')";
    Eval(Button + ".click()");
    EXPECT_EQ(Case.Ascending, Shown()) << Case.Key;
    EXPECT_EQ("true ascending", Eval(Button + ".getAttribute('aria-pressed') + ' ' + " + Button +
                                     ".getAttribute('data-direction')"))
        << Case.Key;
    Eval(Button + ".click()");
    EXPECT_EQ(Case.Descending, Shown()) << Case.Key;
  }
  // Every entry shows its number.
  EXPECT_EQ("#" + std::to_string(C),
            Eval("document.querySelector('#Items" + std::to_string(C) + " .ItemID').textContent"));
  // The keyboard reaches the sort buttons: Enter on a focused one sorts.
  Eval("document.querySelector('[data-sort=\"id\"]').focus()");
  SendKey(FForm->chrmInterface.Widget(), GDK_KEY_Return);
  PumpFor(0.3);
  EXPECT_EQ(Ids({A, B, C, D}), Shown());
}

// Short descriptions sort as the user's language orders words: accents beside their letters,
// case aside, numbers by value.
TEST_F(ListPagesGuiTest, DescriptionsSortAsTheLanguageOrdersWords) {
  const std::int32_t ID = AddSoftware("Collated");
  const std::int32_t Version = AddVersion(ID, "1.0", "One");
  std::vector<std::int32_t> Items;
  for (const char* Text : {"Wind",
                           "\xC3\x9C"
                           "ber",
                           "zebra",
                           "\xC3\x89"
                           "clair",
                           "apple", "Item 10", "item 9", "Uber"})
    Items.push_back(PutItem(ID, Version, Text, itNeed, stWaiting));
  Open(ItemsPageUrl(ID, Version));
  ClickOn("[data-sort=\"description\"]");
  EXPECT_EQ(Eval("Ordwell.Entries().map(function (e) { return Ordwell.Text(e, 'SortDescription');"
                 " }).join('|')"),
            "apple|\xC3\x89"
            "clair|item 9|Item 10|Uber|\xC3\x9C"
            "ber|Wind|zebra");
}

// The items page is headed by its version's number and name, or the number alone.
TEST_F(ListPagesGuiTest, TheItemsPageNamesItsVersion) {
  const std::int32_t ID = AddSoftware("Headed");
  const std::int32_t Named = AddVersion(ID, "1.2.0", "Spring release");
  const std::int32_t Nameless = AddVersion(ID, "2.0", "");
  Open(ItemsPageUrl(ID, Named));
  EXPECT_EQ("1.2.0 Spring release", Eval("document.querySelector('h1').textContent"));
  Open(ItemsPageUrl(ID, Nameless));
  EXPECT_EQ("2.0", Eval("document.querySelector('h1').textContent"));
}

// Version strings compare part by part, numbers by value.
TEST_F(ListPagesGuiTest, VersionsSortInVersionOrderOrByStartTime) {
  const std::int32_t ID = AddSoftware("Ordered");
  Open(VersionsPageUrl(ID));
  struct TCase {
    const char* Lower;
    const char* Higher;
  };
  const TCase Cases[] = {
      {"1.2", "1.9"},
      {"1.9", "1.10"},
      {"1.10", "2.0"},
      {"1.0", "1.0.1"},           // a version before its own continuation
      {"1.02", "1.3"},            // leading zeros do not count
      {"v1.9", "v1.10"},          // words before the numbers
      {"1.0 alpha", "1.0 Beta"},  // words without case
      {"1.0-rc1", "1.0-rc2"},
      {"1.9", "1.9a"},
      {"1.9a", "1.10"},
      {"1.0.0", "1.0.a"},  // a number before a word
      {"", "0"},
      {"99999999999999999999.1", "100000000000000000000.0"},  // beyond a double's digits
  };
  for (const TCase& Case : Cases) {
    const std::string Call =
        std::string("Ordwell.CompareVersions('") + Case.Lower + "', '" + Case.Higher + "')";
    EXPECT_EQ("-1", Eval(Call)) << Call;
    EXPECT_EQ("1", Eval(std::string("Ordwell.CompareVersions('") + Case.Higher + "', '" +
                        Case.Lower + "')"))
        << Call;
  }
  EXPECT_EQ("0", Eval("Ordwell.CompareVersions('1.2', '1.2')"));

  // The page sorts its entries by either, and back again.
  const std::int32_t V10 = AddVersion(ID, "1.10", "Ten");
  const std::int32_t V2 = AddVersion(ID, "1.2", "Two");
  const std::int32_t V20 = AddVersion(ID, "2.0", "Next");
  const std::int32_t V9 = AddVersion(ID, "1.9", "Nine");
  int Day = 0;
  for (const std::int32_t Started : {V9, V10, V2, V20}) {
    GlobalDataBase->ExecSQL("UPDATE Versions SET StartTime=" + std::to_string(45000 + ++Day) +
                            " WHERE ID=" + std::to_string(Started));
  }
  Open(VersionsPageUrl(ID));
  const auto Order = [&](std::initializer_list<std::int32_t> List) {
    std::string Text;
    for (const std::int32_t One : List) Text += (Text.empty() ? "" : " ") + std::to_string(One);
    return Text;
  };
  Eval("document.querySelector('[data-sort=\"version\"]').click()");
  EXPECT_EQ(Order({V2, V9, V10, V20}), Shown());
  Eval("document.querySelector('[data-sort=\"version\"]').click()");
  EXPECT_EQ(Order({V20, V10, V9, V2}), Shown());
  Eval("document.querySelector('[data-sort=\"start\"]').click()");
  EXPECT_EQ(Order({V9, V10, V2, V20}), Shown());

  // The versions page keeps its sort and selection after a change made from it.
  Eval("SelectedVersion(" + std::to_string(V2) + ")");
  FBoxAnswers = {Gtk::RESPONSE_OK};
  Eval("SelectedVersion(" + std::to_string(V9) + ")");
  ASSERT_TRUE(DeleteAndWaitFor("DeleteVersion()", VersionsPageUrl(ID)));
  EXPECT_EQ(Order({V10, V2, V20}), Shown());
  EXPECT_EQ("true", Eval("document.querySelector('[data-sort=\"start\"]').getAttribute('aria-"
                         "pressed') === 'true'"));
}

// A change made from a filtered, sorted and scrolled list comes back to the same place: the
// type filter (in the address), the status filter, the sort, the chosen item and its offset
// from the top of the view.
TEST_F(ListPagesGuiTest, AStatusChangeKeepsFilterSortSelectionAndScroll) {
  const std::int32_t ID = AddSoftware("Placed");
  const std::int32_t Version = AddVersion(ID, "1.0", "One");
  std::vector<std::int32_t> Waiting;
  for (int Number = 0; Number < 60; ++Number) {
    const TKTStatus Status = Number % 3 == 0 ? stFinished : stWaiting;
    const std::int32_t Item = PutItem(ID, Version, "bug " + std::to_string(100 + Number), itBug,
                                      Status, 45000.0 + Number);
    if (Status == stWaiting) Waiting.push_back(Item);
  }
  PutItem(ID, Version, "a need", itNeed, stWaiting);
  const std::string Page = ItemsPageUrl(ID, Version) + "&ItemType=1";
  Open(Page);
  Eval("document.querySelector('[data-status-filter=\"0\"]').click()");
  Eval("document.querySelector('[data-sort=\"description\"]').click()");
  Eval("document.querySelector('[data-sort=\"description\"]').click()");  // descending
  const std::string Order = Shown();
  // The chosen item lies far down the list, scrolled to.
  const std::int32_t Chosen = Waiting[5];
  ClickEntry(Chosen);
  ASSERT_EQ(std::to_string(Chosen), this->Chosen());
  ASSERT_GT(std::stoi(Eval("String(window.scrollY)")), 200);
  const std::string Entry = "#Items" + std::to_string(Chosen);
  const std::string Offset = Top(Entry);

  EXPECT_TRUE(RunAndWaitFor("document.querySelector('#Items" + std::to_string(Chosen) +
                                " button[title=\"turn this item to processing\"]').click()",
                            Page));
  EXPECT_EQ(stProcessing, StoredItem(Chosen).Status);
  EXPECT_EQ("0", Eval("Ordwell.StatusFilter()"));
  EXPECT_EQ("true", Eval("document.querySelector('[data-status-filter=\"0\"]')"
                         ".getAttribute('aria-pressed')"));
  EXPECT_EQ("descending", Eval("document.querySelector('[data-sort=\"description\"]')"
                               ".getAttribute('data-direction')"));
  // The changed item no longer has the status shown, yet stays in view while chosen.
  EXPECT_EQ(Order, Shown());
  EXPECT_EQ(std::to_string(Chosen), this->Chosen());
  EXPECT_EQ("false", Eval("document.querySelector('[data-needs-selection]').disabled"));
  EXPECT_TRUE(PumpUntil([&] { return Top(Entry) == Offset; }, 3.0))
      << Top(Entry) << " instead of " << Offset;
  // The counts are the stored ones: one waiting bug fewer.
  EXPECT_EQ(std::to_string(Waiting.size() - 1),
            Eval("document.querySelector('[data-status-filter=\"0\"] .Count').textContent"));

  // Choosing the filter again lets the changed item go.
  Eval("document.querySelector('[data-status-filter=\"0\"]').click()");
  EXPECT_EQ("", this->Chosen());
  EXPECT_EQ(std::string::npos, (" " + Shown() + " ").find(" " + std::to_string(Chosen) + " "));
}

// Whatever brings the list back after a change, it comes back as it was left: the status
// filter, the sort, the chosen item, and the chosen item at its offset from the top of the
// view, though the entries passed on the way down were laid out at their real height and are
// estimated again on the new page. The change is the item's own button, Ctrl+Z and
// Ctrl+Shift+Z (the Edit menu's undo and redo), F5, or the undo bar after a delete; that bar
// stays in view however far the list is scrolled.
TEST_F(ListPagesGuiTest, EveryChangeAndReloadKeepsThePlace) {
  const std::int32_t ID = AddSoftware("Kept in place");
  const std::int32_t Version = AddVersion(ID, "1.0", "One");
  std::vector<std::int32_t> Waiting;
  for (int Number = 0; Number < 150; ++Number) {
    const TKTStatus Status = Number % 4 == 0 ? stFinished : stWaiting;
    const std::int32_t Item = PutItem(ID, Version, "bug " + std::to_string(1000 + Number), itBug,
                                      Status, 45000.0 + Number);
    if (Status == stWaiting) Waiting.push_back(Item);
  }
  PutItem(ID, Version, "a need", itNeed, stWaiting);
  const std::string Page = ItemsPageUrl(ID, Version) + "&ItemType=1";
  Open(Page);
  ClickOn("[data-status-filter=\"0\"]");
  ClickOn("[data-sort=\"description\"]");
  ClickOn("[data-sort=\"description\"]");  // descending
  const std::string Order = Shown();
  // Down the list as a person reads it: each entry passed is laid out.
  for (int Step = 0; Step < 30; ++Step) {
    Eval("scrollBy(0, 150)");
    PumpFor(0.03);
  }
  const std::int32_t Chosen = Waiting[70];
  const std::string Entry = "#Items" + std::to_string(Chosen);
  ClickEntry(Chosen);
  ASSERT_EQ(std::to_string(Chosen), this->Chosen());
  const std::string Offset = Top(Entry);
  ASSERT_GT(std::stoi(Eval("String(scrollY)")), 1000);

  const auto ExpectPlace = [&](const std::string& After, TKTStatus Status) {
    EXPECT_EQ(Status, StoredItem(Chosen).Status) << After;
    EXPECT_EQ("0 descending", Eval("Ordwell.StatusFilter() + ' ' + document.querySelector("
                                   "'[data-sort=\"description\"]').getAttribute('data-direction')"))
        << After;
    EXPECT_EQ(Order, Shown()) << After;
    EXPECT_EQ(std::to_string(Chosen), this->Chosen()) << After;
    EXPECT_TRUE(PumpUntil([&] { return Top(Entry) == Offset; }, 3.0))
        << After << ": at " << Top(Entry) << " instead of " << Offset;
    PumpFor(0.3);
    EXPECT_EQ(Offset, Top(Entry)) << After << ", a moment later";
  };
  ASSERT_TRUE(ClickAndWaitFor(Entry + " button[title=\"turn this item to processing\"]", Page));
  ExpectPlace("the item's own button", stProcessing);
  ASSERT_TRUE(KeyAndWaitFor(GDK_KEY_z, GDK_CONTROL_MASK, Page));
  ExpectPlace("Ctrl+Z", stWaiting);
  ASSERT_TRUE(KeyAndWaitFor(GDK_KEY_z, GDK_CONTROL_MASK | GDK_SHIFT_MASK, Page));
  ExpectPlace("Ctrl+Shift+Z", stProcessing);
  ASSERT_TRUE(KeyAndWaitFor(GDK_KEY_F5, 0, Page));
  ExpectPlace("F5", stProcessing);

  // A delete: the bar that can take it back is in view, and stays there while the list
  // scrolls; its Undo brings the item back with the view as it was.
  const std::string BarInView =
      "(function (r) { return r.height > 0 && r.top >= 0 && r.bottom <= innerHeight; })("
      "document.querySelector('.UndoBar').getBoundingClientRect())";
  {
    // The answer is the list's address; the page goes on to its place, which names the step.
    const std::string Step = std::to_string(LastUndoStep(GlobalDataAccess->History()) + 1);
    const std::string Placed = "'" + Page + "&DeletedStep=" + Step + "'";
    Eval("window.OldDocument = 1");
    ClickOn("button.Danger[data-needs-selection]");
    ASSERT_TRUE(PumpUntil(
        [&] {
          return Eval("(location.href === " + Placed + ") + ' ' + " + LoadedWithBar) ==
                 "true " + Page + "&DeletedStep=" + Step + " complete undefined " + Step;
        },
        15.0))
        << Eval(LoadedWithBar);
  }
  EXPECT_EQ(0, ItemsWhere("ID=" + std::to_string(Chosen)));
  const std::string Remaining = Shown();
  EXPECT_EQ("true", Eval(BarInView));
  EXPECT_GT(std::stoi(Eval("String(scrollY)")), 1000);
  Eval("scrollBy(0, -700)");
  PumpFor(0.2);
  EXPECT_EQ("true", Eval(BarInView)) << "scrolled";
  // The entry at the top of the view as the bar's Undo is pressed.
  const std::string Above = Eval(
      "'#Items' + Ordwell.Entries().find(function (e) { return e.id && e.offsetParent !== "
      "null && e.getBoundingClientRect().bottom > 0; }).id.slice(5)");
  ASSERT_FALSE(Above.empty());
  const std::string AboveOffset = Top(Above);
  ASSERT_TRUE(ClickAndWaitFor(".UndoBar button", Page));
  EXPECT_EQ(1, ItemsWhere("ID=" + std::to_string(Chosen)));
  // Back, but processing and no longer chosen: the filter hides it.
  EXPECT_EQ(Remaining, Shown());
  EXPECT_EQ("0", Eval("Ordwell.StatusFilter()"));
  EXPECT_TRUE(PumpUntil([&] { return Top(Above) == AboveOffset; }, 3.0))
      << Top(Above) << " instead of " << AboveOffset;
  PumpFor(0.5);  // the page's corrections of its scroll are over

  // Escape dismisses the bar. (After an undo the next step's number is not the next one.)
  ClickEntry(Waiting[60]);
  Eval("window.OldDocument = 1");
  ClickOn("button.Danger[data-needs-selection]");
  ASSERT_TRUE(PumpUntil(
      [&] {
        return Eval("location.href.startsWith('" + Page +
                    "&DeletedStep=') + ' ' + "
                    "document.readyState + ' ' + typeof OldDocument") == "true complete undefined";
      },
      15.0))
      << Eval("location.href + ' ' + Ordwell.Chosen.join(',')") << " " << FBoxes.size();
  SendKey(FForm->chrmInterface.Widget(), GDK_KEY_Escape);
  EXPECT_TRUE(PumpUntil([&] { return Eval(BarInView) == "false"; }, 3.0));
}

// Ctrl and Shift with clicks and arrows choose several items; the chosen ones move to another
// version of the software in one go, and are deleted after one question, answered in the
// real box with real keys.
TEST_F(ListPagesGuiTest, SeveralChosenItemsMoveAndGoTogether) {
  const std::int32_t ID = AddSoftware("Chosen");
  const std::int32_t Version = AddVersion(ID, "1.0", "One");
  const std::int32_t Target = AddVersion(ID, "2.0", "Two");
  const std::int32_t Elsewhere = AddSoftware("Elsewhere");
  AddVersion(Elsewhere, "9.0", "Not offered");
  std::vector<std::int32_t> Items;
  for (int Number = 0; Number < 6; ++Number)
    Items.push_back(PutItem(ID, Version, "item " + std::to_string(Number), itNeed, stWaiting));
  Open(ItemsPageUrl(ID, Version));
  const auto Ids = [&](std::initializer_list<int> Indexes) {
    std::string Text;
    for (const int Index : Indexes)
      Text += (Text.empty() ? "" : " ") + std::to_string(Items[static_cast<std::size_t>(Index)]);
    return Text;
  };

  ClickEntry(Items[1]);
  ClickEntry(Items[3], GDK_SHIFT_MASK);
  EXPECT_EQ(Ids({1, 2, 3}), Chosen());
  ClickEntry(Items[2], GDK_CONTROL_MASK);
  ClickEntry(Items[5], GDK_CONTROL_MASK);
  EXPECT_EQ(Ids({1, 3, 5}), Chosen());
  // A plain click chooses one; Shift with the arrows widens from it.
  ClickEntry(Items[0]);
  EXPECT_EQ(Ids({0}), Chosen());
  GtkWidget* View = FForm->chrmInterface.Widget();
  SendKey(View, GDK_KEY_Down, GDK_SHIFT_MASK);
  SendKey(View, GDK_KEY_Down, GDK_SHIFT_MASK);
  PumpFor(0.3);
  EXPECT_EQ(Ids({0, 1, 2}), Chosen());
  SendKey(View, GDK_KEY_Up, GDK_SHIFT_MASK);
  PumpFor(0.3);
  EXPECT_EQ(Ids({0, 1}), Chosen());
  // Ctrl+Space takes the entry under the keyboard out, and in again.
  SendKey(View, GDK_KEY_space, GDK_CONTROL_MASK);
  PumpFor(0.3);
  EXPECT_EQ(Ids({0}), Chosen());
  SendKey(View, GDK_KEY_space, GDK_CONTROL_MASK);
  PumpFor(0.3);
  EXPECT_EQ(Ids({0, 1}), Chosen());
  ClickEntry(Items[4], GDK_CONTROL_MASK);
  ASSERT_EQ(Ids({0, 1, 4}), Chosen());

  // Move to version...: the software's other versions only; Enter in the list moves.
  Eval(
      "Array.prototype.find.call(document.querySelectorAll('button'), function (b) {"
      " return b.textContent === 'Move to version...'; }).click()");
  EXPECT_EQ("3 items", Eval("document.getElementById('MoveWhat').textContent"));
  EXPECT_EQ(std::to_string(Target) + " 2.0 Two",
            Eval("Array.prototype.map.call(document.getElementById('MoveTarget').options,"
                 " function (o) { return o.value + ' ' + o.textContent; }).join('|')"));
  EXPECT_EQ("MoveTarget", Eval("document.activeElement.id"));
  Eval("window.OldDocument = 1");
  SendKey(View, GDK_KEY_Return);
  ASSERT_TRUE(WaitForNew(ItemsPageUrl(ID, Version)));
  EXPECT_EQ(3, ItemsWhere("VersionID=" + std::to_string(Target) + " AND ID IN (" +
                          std::to_string(Items[0]) + "," + std::to_string(Items[1]) + "," +
                          std::to_string(Items[4]) + ")"));
  EXPECT_EQ(3, ItemsWhere("VersionID=" + std::to_string(Version)));
  EXPECT_EQ(Ids({2, 3, 5}), Shown());

  // Type and status for all chosen at once.
  ClickEntry(Items[2]);
  ClickEntry(Items[5], GDK_SHIFT_MASK);
  ASSERT_EQ(Ids({2, 3, 5}), Chosen());
  EXPECT_TRUE(RunAndWaitFor("Ordwell.SetChosen(6)", ItemsPageUrl(ID, Version)));
  EXPECT_EQ(3, ItemsWhere("Status=2 AND VersionID=" + std::to_string(Version)));
  EXPECT_EQ(Ids({2, 3, 5}), Chosen());  // still chosen after the change

  // Delete: one question naming how many; Escape keeps them, the OK key deletes them.
  SetMessageBoxHook({});
  for (const bool Yes : {false, true}) {
    std::string Question;
    auto Answer = AnswerMessageBoxes([&](Gtk::MessageDialog& Box) {
      Question = Box.property_text().get_value();
      if (Yes)
        SendKey(GTK_WIDGET(Box.gobj()), GDK_KEY_o, GDK_MOD1_MASK);
      else
        SendKey(GTK_WIDGET(Box.gobj()), GDK_KEY_Escape);
    });
    const std::string Answered = AfterDelete(ItemsPageUrl(ID, Version));
    Eval("window.OldDocument = 1");
    FForm->chrmInterface.ExecuteJavaScript("DeleteItem()", "", 0);
    ASSERT_TRUE(PumpUntil([&] { return !Question.empty(); }, 5.0));
    PumpFor(0.5);
    Answer.disconnect();
    EXPECT_EQ("Delete 3 items?", Question);
    if (!Yes) {
      EXPECT_EQ(3, ItemsWhere("VersionID=" + std::to_string(Version)));
      continue;
    }
    ASSERT_TRUE(PumpUntil([&] { return Eval(LoadedWithBar) == Answered; }, 15.0))
        << Eval(LoadedWithBar);
    EXPECT_EQ(0, ItemsWhere("VersionID=" + std::to_string(Version)));
    EXPECT_EQ(3, ItemsWhere("VersionID=" + std::to_string(Target)));
  }
}

// The keyboard's way through the items page: each toolbar is one Tab stop (the arrows go
// along it), so the list is the third; a change made by a click or by the window's keys
// leaves the keyboard on the chosen entry; Alt+1 to Alt+6 set the chosen items' type and
// status as the page's buttons do, on the items page only; Ctrl+Shift+N opens the add form.
TEST_F(ListPagesGuiTest, TheKeyboardReachesTheListEarlyAndStaysOnTheChosenRow) {
  const std::int32_t ID = AddSoftware("Keyboard");
  const std::int32_t Version = AddVersion(ID, "1.0", "One");
  std::vector<std::int32_t> Items;
  for (int Number = 0; Number < 5; ++Number)
    Items.push_back(PutItem(ID, Version, "item " + std::to_string(Number), itNeed, stWaiting));
  const std::string Page = ItemsPageUrl(ID, Version);
  Open(Page);
  GtkWidget* View = FForm->chrmInterface.Widget();
  gtk_widget_grab_focus(View);
  Eval("(document.activeElement && document.activeElement.blur(), 1)");
  const auto Focused = [&] {
    return Eval("document.activeElement.id || document.activeElement.textContent.trim()");
  };
  const auto PressTab = [&](guint State = 0) {
    const std::string Before = Focused();
    SendKey(View, GDK_KEY_Tab, State);
    PumpUntil([&] { return Focused() != Before; }, 2.0);
  };
  // The page's links (the software, the version), each toolbar, then the list.
  const std::string First = "Items" + std::to_string(Items[0]);
  int Presses = 0;
  for (; Presses < 40 && Focused() != First; ++Presses) PressTab();
  EXPECT_LE(Presses, 5) << "the list is Tab stop " << Presses;
  PressTab(GDK_SHIFT_MASK);
  // The chosen items' toolbar, at its first button that was usable when the page came.
  EXPECT_EQ("#", Focused());
  PressTab(GDK_SHIFT_MASK);
  EXPECT_EQ("Add item", Focused());
  // The arrows go along it; leaving and coming back finds the button last used.
  SendKey(View, GDK_KEY_Right);
  EXPECT_TRUE(PumpUntil([&] { return Focused() == "Edit"; }, 2.0)) << Focused();
  SendKey(View, GDK_KEY_End);
  EXPECT_TRUE(PumpUntil([&] { return Focused() == "Help"; }, 2.0)) << Focused();
  PressTab();
  PressTab(GDK_SHIFT_MASK);
  EXPECT_EQ("Help", Focused());

  // A status change by the entry's own button, clicked.
  const std::string Entry = "Items" + std::to_string(Items[2]);
  ClickEntry(Items[2]);
  EXPECT_TRUE(
      ClickAndWaitFor("#" + Entry + " button[title=\"turn this item to processing\"]", Page));
  EXPECT_EQ(stProcessing, StoredItem(Items[2]).Status);
  EXPECT_EQ(Entry, Focused());
  // Down goes on from there.
  SendKey(View, GDK_KEY_Down);
  EXPECT_TRUE(PumpUntil([&] { return Focused() == "Items" + std::to_string(Items[3]); }, 2.0))
      << Focused();
  ClickEntry(Items[2], GDK_CONTROL_MASK);
  ASSERT_EQ(std::to_string(Items[2]) + " " + std::to_string(Items[3]), Chosen());

  const std::string Both =
      "ID IN (" + std::to_string(Items[2]) + "," + std::to_string(Items[3]) + ") AND ";
  const struct {
    guint Key;
    const char* Stored;
  } Keys[] = {{GDK_KEY_2, "ItemType=1"}, {GDK_KEY_3, "ItemType=2"}, {GDK_KEY_1, "ItemType=0"},
              {GDK_KEY_6, "Status=2"},   {GDK_KEY_5, "Status=1"},   {GDK_KEY_4, "Status=0"}};
  for (const auto& Key : Keys) {
    EXPECT_TRUE(KeyAndWaitFor(Key.Key, GDK_MOD1_MASK, Page)) << Key.Stored;
    EXPECT_EQ(2, ItemsWhere(Both + Key.Stored)) << Key.Stored;
    EXPECT_EQ(std::to_string(Items[2]) + " " + std::to_string(Items[3]), Chosen());
    EXPECT_EQ("Items" + std::to_string(Items[2]), Focused()) << Key.Stored;
  }

  // Ctrl+Shift+N: the add form, its short description taking the typing.
  SendKey(GTK_WIDGET(FForm->gobj()), GDK_KEY_n, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  EXPECT_TRUE(PumpUntil([&] { return Focused() == "edtSortDescription"; }, 3.0)) << Focused();
  EXPECT_EQ("false", Eval("document.getElementById('AddItemPanel').hidden"));

  // On the versions page the same keys have no items to change: the chosen version's ID is
  // also an item's, which stays as it was.
  ASSERT_EQ(1, ItemsWhere("ID=" + std::to_string(Version)));
  Open(VersionsPageUrl(ID));
  Eval("SelectedVersion(" + std::to_string(Version) + ")");
  Eval("window.Stayed = 1");
  SendKey(GTK_WIDGET(FForm->gobj()), GDK_KEY_2, GDK_MOD1_MASK);
  PumpFor(1.0);
  EXPECT_EQ("1", Eval("String(window.Stayed)"));
  EXPECT_EQ(itNeed, StoredItem(Version).ItemType);
}

}  // namespace
