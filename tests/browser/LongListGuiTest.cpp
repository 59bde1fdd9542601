// A version of 5,000 items in the real window: the page shows its first screen, fills in the
// rest, and then is the page sent whole, and works on every entry.
#include <gtest/gtest.h>

#include <string>

#include "browser/CommandUrls.h"
#include "browser/PageBuilders.h"
#include "browser/SearchPage.h"
#include "data/sqlite/DataBase.h"
#include "engine/webkit/Chromium.h"
#include "support/SQLiteQuery.h"
#include "support/UiTestSupport.h"
#include "ui/Main.h"

namespace {

constexpr int ItemCount = 5000;

// Text as a script's string literal.
std::string ScriptString(const std::string& Text) {
  std::string Literal = "'";
  for (const char Char : Text) {
    if (Char == '\\' || Char == '\'') Literal += '\\';
    if (Char == '\r')
      Literal += "\\r";
    else if (Char == '\n')
      Literal += "\\n";
    else
      Literal += Char;
  }
  return Literal + "'";
}

class LongListGuiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(FForm = &SharedMainForm());
    Forget();
    FSoftware = AddSoftware("Long");
    FVersion = AddVersion(FSoftware, "1.0", "Many");
    GlobalDataBase->ExecSQL(
        "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < " +
        std::to_string(ItemCount - 1) +
        ") INSERT INTO Items (SoftwareID, VersionID, SortDescription, Notes, ItemType, Status, "
        "CreatedTime) SELECT " +
        std::to_string(FSoftware) + ", " + std::to_string(FVersion) +
        ", 'item ' || I, 'notes of ' || I, I % 3, I / 3 % 3, 45000 + I / 100.0 FROM N");
    FFirst = std::stoi(GlobalDataBase->GetTableString("SELECT min(ID) FROM Items"));
    FLast = std::stoi(GlobalDataBase->GetTableString("SELECT max(ID) FROM Items"));
  }
  void TearDown() override {
    Forget();
    UiTest::TearDown();
  }
  void Forget() {
    Eval(
        "(window.Ordwell && Ordwell.Place && (Ordwell.Place.Save = function () {}),"
        " sessionStorage.clear(), 1)");
  }

  std::string Eval(const std::string& Expression) {
    return EvalInPage(FForm->chrmInterface, Expression, 10.0);
  }

  // Waits for a new document at Url whose list is whole.
  bool WaitForFilled(const std::string& Url) {
    return PumpUntil(
        [&] {
          return Eval(
                     "location.href + ' ' + document.readyState + ' ' + typeof OldDocument + "
                     "' ' + Ordwell.Fill.Whole()") == Url + " complete undefined true";
        },
        // A loaded machine has been seen to take most of a minute for a fill.
        120.0);
  }

  // Opens Url from another page, so that a new document comes whatever the page shown.
  void Open(const std::string& Url) {
    Eval("window.OldDocument = 1");
    FForm->chrmInterface.Load(VersionsPageUrl(FSoftware));
    ASSERT_TRUE(PumpUntil(
        [&] {
          return Eval("typeof OldDocument + ' ' + document.readyState") == "undefined complete";
        },
        10.0));
    Eval("window.OldDocument = 1");
    FForm->chrmInterface.Load(Url);
    ASSERT_TRUE(WaitForFilled(Url)) << Url;
  }

  std::string ShownCount() {
    return Eval(
        "String(Ordwell.Entries().filter(function (e) { return e.offsetParent !== null; })"
        ".length)");
  }

  std::int64_t ItemsWhere(const std::string& Where) {
    return QueryInt(GetDataBaseFileName(), "SELECT COUNT(*) FROM Items WHERE " + Where);
  }

  TKwMainForm* FForm = nullptr;
  std::int32_t FSoftware = 0, FVersion = 0, FFirst = 0, FLast = 0;
};

// The list once filled is the list of the page sent whole, node for node (less what the
// script marks on every list: the entries' role and the list's tab stop).
TEST_F(LongListGuiTest, TheFilledListIsTheWholePagesList) {
  const std::string Url = ItemsPageUrl(FSoftware, FVersion);
  // What needs every entry adds what is left at once, as soon as the rest has come: on a busy
  // machine the slices alone would take long.
  Eval("window.OldDocument = 1");
  FForm->chrmInterface.Load(Url);
  ASSERT_TRUE(PumpUntil(
      [&] {
        return Eval("location.href + ' ' + typeof OldDocument + ' ' + (typeof Ordwell.Place)") ==
               Url + " undefined object";
      },
      30.0));
  Eval("(Ordwell.Fill.Then(function () {}), 1)");
  ASSERT_TRUE(WaitForFilled(Url));
  const std::string Literal = ScriptString(BuildItemsPage(FSoftware, FVersion, itAll));
  EXPECT_EQ("true " + std::to_string(ItemCount),
            Eval("(function () {"
                 " var whole = new DOMParser().parseFromString(" +
                 Literal +
                 ", 'text/html')"
                 "   .querySelector('ul.List');"
                 " var shown = document.querySelector('ul.List').cloneNode(true);"
                 " shown.querySelectorAll('li').forEach(function (e) {"
                 "   e.removeAttribute('role'); e.removeAttribute('tabindex'); });"
                 " return (whole.outerHTML === shown.outerHTML &&"
                 "   whole.childNodes.length === shown.childNodes.length) + ' ' +"
                 "   shown.children.length; })()"));
}

// Filters and counts, the sort, several chosen and a command for all of them.
TEST_F(LongListGuiTest, EverythingActsOnTheWholeList) {
  const std::string Url = ItemsPageUrl(FSoftware, FVersion);
  // Sorted as soon as the page is there, filling or not: the sort waits for every entry.
  Eval("window.OldDocument = 1");
  FForm->chrmInterface.Load(Url);
  ASSERT_TRUE(PumpUntil(
      [&] {
        return Eval(
                   "location.href + ' ' + typeof OldDocument + ' ' + "
                   "(typeof Ordwell.SortBy)") == Url + " undefined function";
      },
      30.0));
  const std::string Filling = Eval("String(!Ordwell.Fill.Whole())");
  Eval("(Ordwell.SortBy('id', true), 1)");
  ASSERT_TRUE(WaitForFilled(Url));
  EXPECT_EQ(std::to_string(FLast) + " " + std::to_string(FFirst),
            Eval("(function (e) { return Ordwell.EntryID(e[0]) + ' ' +"
                 " Ordwell.EntryID(e[e.length - 1]); })(Ordwell.Entries())"))
      << "sorted while filling: " << Filling;

  // Each status button counts, and the list shows, the items of that status.
  for (const char* Status : {"0", "1", "2"}) {
    Eval(std::string("Ordwell.ShowStatus('") + Status + "')");
    const std::string Stored = std::to_string(ItemsWhere(std::string("Status=") + Status));
    EXPECT_EQ(Stored, ShownCount()) << Status;
    EXPECT_EQ(Stored, Eval(std::string("document.querySelector('[data-status-filter=\"") + Status +
                           "\"] .Count').textContent"));
  }
  Eval("Ordwell.ShowStatus('')");

  // The first entry to the last, chosen with Shift; a command for all of them.
  Eval("(SelectedItem(" + std::to_string(FFirst) + "), Ordwell.Select('Items', " +
       std::to_string(FLast) + ", 'range'), 1)");
  EXPECT_EQ(std::to_string(ItemCount), Eval("String(Ordwell.Chosen.length)"));
  Eval("(window.OldDocument = 1, Ordwell.SetChosen(6), 1)");
  ASSERT_TRUE(WaitForFilled(Url));
  EXPECT_EQ(ItemCount, ItemsWhere("Status=2"));
}

// The last item named by the address, opened from another page: chosen and in view.
TEST_F(LongListGuiTest, TheAddressBringsTheLastItemIntoView) {
  Open(ItemOnPageUrl(FSoftware, FVersion, FLast));
  const std::string Last = "document.getElementById('Items" + std::to_string(FLast) + "')";
  EXPECT_TRUE(PumpUntil(
      [&] {
        return Eval(
                   "Ordwell.Chosen.join(' ') + ' ' + (function (r) { return r.top >= 0 &&"
                   " r.bottom <= innerHeight; })(" +
                   Last + ".getBoundingClientRect())") == std::to_string(FLast) + " true";
      },
      10.0));
}

// A change on a late entry comes back to it, at the same offset in the view.
TEST_F(LongListGuiTest, AChangeOnALateEntryKeepsThePlace) {
  const std::string Url = ItemsPageUrl(FSoftware, FVersion);
  Open(Url);
  const std::int32_t Late = FLast - 10;
  const std::string Entry = "document.getElementById('Items" + std::to_string(Late) + "')";
  Eval("(" + Entry + ".scrollIntoView({block: 'center'}), " + Entry + ".click(), 1)");
  PumpFor(0.5);
  const std::string Top = "String(Math.round(" + Entry + ".getBoundingClientRect().top))";
  const std::string Offset = Eval(Top);
  Eval("(window.OldDocument = 1, MakeProcessing(" + std::to_string(Late) + "), 1)");
  ASSERT_TRUE(WaitForFilled(Url));
  EXPECT_EQ(1, ItemsWhere("Status=1 AND ID=" + std::to_string(Late)));
  EXPECT_TRUE(PumpUntil(
      [&] {
        return Eval("Ordwell.Chosen.join(' ') + ' ' + " + Top) ==
               std::to_string(Late) + " " + Offset;
      },
      10.0))
      << Eval("Ordwell.Chosen.join(' ') + ' ' + " + Top) << " instead of " << Offset;
}

// The search results of many items fill the same way: once whole they are the page sent
// whole, node for node, across products, and the arrow keys go on past the first screen.
TEST_F(LongListGuiTest, TheFilledSearchResultsAreTheWholePagesResults) {
  const std::int32_t Other = AddSoftware("Other");
  const std::int32_t Small = AddVersion(Other, "2.0", "Few");
  for (int N = 0; N < 20; ++N) AddItem(Other, Small, "item 7 of another product", itBug);
  // Items 7, 70 to 79 and 700 to 799 of the long list, then the other product's.
  const std::string Query = "item 7";
  const std::string Url = SearchPageUrl(Query);
  Eval("window.OldDocument = 1");
  FForm->chrmInterface.Load(Url);
  ASSERT_TRUE(PumpUntil(
      [&] {
        return Eval("location.href + ' ' + typeof OldDocument + ' ' + typeof WireSearchResults") ==
               Url + " undefined function";
      },
      30.0));
  // The key on the first screen's last hit goes to the next one, at once or once it has come.
  const std::string Last = std::to_string(FirstScreenEntries - 1);
  Eval(
      "(function (last) { last.focus(); last.dispatchEvent(new KeyboardEvent('keydown',"
      " {key: 'ArrowDown', bubbles: true})); return 1; })(document.querySelectorAll("
      "'a.SearchHit')[" +
      Last + "])");
  ASSERT_TRUE(WaitForFilled(Url));
  EXPECT_EQ(std::to_string(FirstScreenEntries),
            Eval("String(Array.prototype.indexOf.call("
                 "document.querySelectorAll('a.SearchHit'), document.activeElement))"));
  const std::string Literal = ScriptString(BuildSearchPage(Query));
  EXPECT_EQ("true 131", Eval("(function () {"
                             " var whole = new DOMParser().parseFromString(" +
                             Literal +
                             ", 'text/html').querySelector('main');"
                             " var shown = document.querySelector('main');"
                             " return whole.isEqualNode(shown) + ' ' +"
                             "   shown.querySelectorAll('a.SearchHit').length; })()"));
}

}  // namespace
