// Search in the real window: the field's keys (Ctrl+F, typing, Enter, Escape) and the results
// page in the real WebKit view, from the first key to the item selected on its page.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "browser/CommandUrls.h"
#include "data/DataAccess.h"
#include "data/Store.h"
#include "data/search/SearchCache.h"
#include "data/sqlite/DataBase.h"
#include "engine/webkit/Chromium.h"
#include "support/ForeignWrite.h"
#include "support/GuiEvents.h"
#include "support/UiTestSupport.h"
#include "ui/Main.h"

namespace {

class SearchGuiTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    if (HasFatalFailure()) return;
    Form->edtSearch.set_text("");
    PumpFor(0.3);
  }

  GtkWidget* Window() { return GTK_WIDGET(Form->gobj()); }

  void Type(const std::string& Text) {
    for (const char Char : Text) SendKey(Window(), gdk_unicode_to_keyval(Char));
  }
};

// The stored text stays text: its markup is escaped and only the matched word is marked.
TEST_F(SearchGuiTest, ResultsMarkTheMatchedWordsInEscapedText) {
  const std::int32_t Software = AddSoftware("Tide Tables");
  const std::int32_t Version = AddVersion(Software, "1.2", "Spring");
  AddItem(Software, Version, "Über <script>document.title='run'</script> & co", itBug);

  ASSERT_NO_FATAL_FAILURE(Open(SearchPageUrl("uber")));
  EXPECT_EQ(Eval("document.querySelector('a.SearchHit .SortDescription').innerHTML"),
            "<mark>Über</mark> &lt;script&gt;document.title='run'&lt;/script&gt; &amp; co");
  EXPECT_EQ(Eval("document.title + ' ' + document.querySelectorAll('mark').length"), "Search 1");
  EXPECT_EQ(Eval("document.querySelector('.SearchProduct h2').textContent + '/' + "
                 "document.querySelector('.SearchVersion .VersionString').textContent"),
            "Tide Tables/1.2");

  const std::string Nothing = SearchPageUrl("type:fixed uber");
  ASSERT_NO_FATAL_FAILURE(Open(Nothing));
  EXPECT_EQ(Eval("document.querySelectorAll('a.SearchHit').length"), "0");
  EXPECT_NE(Eval("document.querySelector('.Summary').textContent").find("Remove a filter"),
            std::string::npos);
}

// Ctrl+F, the word, then Enter shows the results with the first item under the keyboard;
// Enter again opens its version's page with the item selected and in view, far down a long
// list.
TEST_F(SearchGuiTest, TwoKeysFromTheWordToItsItem) {
  const std::int32_t Software = AddSoftware("Charts");
  const std::int32_t Version = AddVersion(Software, "3.0", "Autumn");
  for (int Number = 0; Number < 80; ++Number)
    AddItem(Software, Version, "Filler " + std::to_string(Number));
  const std::int32_t Target = AddItem(Software, Version, "Contour lines", itNeed);
  ASSERT_NO_FATAL_FAILURE(Open("files://Res/Index.html"));

  SendKey(Window(), GDK_KEY_f, GDK_CONTROL_MASK);
  ASSERT_TRUE(PumpUntil([&] { return Form->edtSearch.has_focus(); }, 5.0));
  Type("contour");
  MarkPage();
  SendKey(Window(), GDK_KEY_Return);
  ASSERT_TRUE(
      WaitForPage(SearchPageUrl("contour"), "document.activeElement.className", "SearchHit"));

  MarkPage();
  SendKey(Form->chrmInterface.Widget(), GDK_KEY_Return);
  const std::string ItemUrl = ItemOnPageUrl(Software, Version, Target);
  ASSERT_TRUE(WaitForPage(ItemUrl, "document.querySelector('li.Selected').id",
                          "Items" + std::to_string(Target)))
      << ShownPage();
  const std::string Visible =
      "(function (r) { return r.top >= 0 && r.bottom <= innerHeight; })("
      "document.getElementById('Items" +
      std::to_string(Target) + "').getBoundingClientRect())";
  EXPECT_EQ(Eval(Visible + " + ' ' + (scrollY > 0) + ' ' + document.activeElement.id"),
            "true true Items" + std::to_string(Target));
  // The item is the list's one tab stop: the first entry gave it up.
  EXPECT_EQ(Eval("Array.from(document.querySelectorAll('ul.List > li[tabindex=\"0\"]'),"
                 " e => e.id).join(' ')"),
            "Items" + std::to_string(Target));
}

// The items of a version deleted from its page are no longer found: they are the recover
// page's, and a result would open a page of what is gone.
TEST_F(SearchGuiTest, ItemsOfADeletedVersionAreNotFound) {
  const std::int32_t Software = AddSoftware("Charts");
  const std::int32_t Kept = AddVersion(Software, "1.0", "Kept");
  const std::int32_t Doomed = AddVersion(Software, "2.0", "Doomed");
  AddItem(Software, Kept, "Beacon kept");
  AddItem(Software, Doomed, "Beacon gone");
  ASSERT_NO_FATAL_FAILURE(Open(VersionsPageUrl(Software)));
  Eval("(SelectedVersion(" + std::to_string(Doomed) + "), DeleteVersion(), 1)");
  ASSERT_TRUE(PumpUntil([&] { return FBoxes.size() == 1u; }, 5.0));
  PumpUntil([&] { return Eval("document.querySelectorAll('ul.List > li[id]').length") == "1"; });

  SendKey(Window(), GDK_KEY_f, GDK_CONTROL_MASK);
  ASSERT_TRUE(PumpUntil([&] { return Form->edtSearch.has_focus(); }, 5.0));
  Type("beacon");
  MarkPage();
  SendKey(Window(), GDK_KEY_Return);
  ASSERT_TRUE(WaitForPage(SearchPageUrl("beacon"))) << ShownPage();
  EXPECT_EQ(Eval("Array.from(document.querySelectorAll('a.SearchHit .SortDescription'),"
                 " e => e.textContent).join('|')"),
            "Beacon kept");
  EXPECT_EQ(Eval("document.querySelectorAll('.SearchVersion').length"), "1");
}

// Escape empties the field and puts the results away: the page shown before the search comes
// back; the same word typed again searches again.
TEST_F(SearchGuiTest, EscapeClearsTheFieldAndTheResults) {
  const std::int32_t Software = AddSoftware("Charts");
  AddVersion(Software, "1.0", "Abc");
  ASSERT_NO_FATAL_FAILURE(Open(VersionsPageUrl(Software)));
  SendKey(Window(), GDK_KEY_f, GDK_CONTROL_MASK);
  ASSERT_TRUE(PumpUntil([&] { return Form->edtSearch.has_focus(); }, 5.0));
  for (int Round = 0; Round < 2; ++Round) {
    MarkPage();
    Type("abc");
    EXPECT_EQ(Form->edtSearch.get_text(), "abc");
    EXPECT_TRUE(WaitForPage(SearchPageUrl("abc"))) << ShownPage();
    MarkPage();
    SendKey(Window(), GDK_KEY_Escape);
    EXPECT_EQ(Form->edtSearch.get_text(), "");
    EXPECT_TRUE(WaitForPage(VersionsPageUrl(Software))) << ShownPage();
  }
}

// "#" and an item's number opens the item on its page; "c++" finds the word "C++", not every
// word beginning with "c".
TEST_F(SearchGuiTest, AnItemNumberOpensTheItemAndSignsStayInTheirWord) {
  const std::int32_t Software = AddSoftware("Compilers");
  const std::int32_t Version = AddVersion(Software, "1.0", "First");
  AddItem(Software, Version, "C++ templates crash");
  AddItem(Software, Version, "Cobol copybooks");
  const std::int32_t Wanted = AddItem(Software, Version, "Linker flags");
  SendKey(Window(), GDK_KEY_f, GDK_CONTROL_MASK);
  ASSERT_TRUE(PumpUntil([&] { return Form->edtSearch.has_focus(); }, 5.0));
  Type("c++");
  MarkPage();
  SendKey(Window(), GDK_KEY_Return);
  ASSERT_TRUE(WaitForPage(SearchPageUrl("c++"))) << ShownPage();
  EXPECT_EQ(Eval("Array.from(document.querySelectorAll('a.SearchHit .SortDescription'),"
                 " e => e.innerHTML).join('|')"),
            "<mark>C++</mark> templates crash");

  SendKey(Window(), GDK_KEY_f, GDK_CONTROL_MASK);
  ASSERT_TRUE(PumpUntil([&] { return Form->edtSearch.has_focus(); }, 5.0));
  Form->edtSearch.select_region(0, -1);
  Type("#" + std::to_string(Wanted));
  MarkPage();
  SendKey(Window(), GDK_KEY_Return);
  ASSERT_TRUE(WaitForPage(ItemOnPageUrl(Software, Version, Wanted),
                          "document.querySelector('li.Selected').id",
                          "Items" + std::to_string(Wanted)))
      << ShownPage();
}

// A search typed while the index is still being built beside the window, as after the first
// start on a large database, does not hold the window: the status bar says so, and the
// results of the last word typed come once the index is ready.
TEST_F(SearchGuiTest, ASearchTypedWhileTheIndexIsPreparedComesWhenItIsReady) {
  const std::int32_t Software = AddSoftware("Charts");
  const std::int32_t Version = AddVersion(Software, "1.0", "First");
  AddItem(Software, Version, "Isobar legend", itBug);
  // Enough rows that the index takes a good part of a second to build on the other thread.
  GlobalDataBase->ExecSQL(
      "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 100000) "
      "INSERT INTO Items(SoftwareID,VersionID,SortDescription,Notes,ItemType,Status) SELECT " +
      std::to_string(Software) + "," + std::to_string(Version) +
      ",'Filler line ' || I,'contour ' || I || ' pressure gradient',0,0 FROM N");
  ASSERT_NO_FATAL_FAILURE(Open("files://Res/Index.html"));
  const guint SearchStatus = Form->stat1.get_context_id("search");
  std::vector<std::string> Pushed;
  sigc::connection Push =
      Form->stat1.signal_text_pushed().connect([&](guint Context, const Glib::ustring& Text) {
        if (Context == SearchStatus) Pushed.push_back(Text);
      });
  SendKey(Window(), GDK_KEY_f, GDK_CONTROL_MASK);
  ASSERT_TRUE(PumpUntil([&] { return Form->edtSearch.has_focus(); }, 5.0));
  MarkPage();
  // A new index to make, as at the first start: the one the window kept is let go.
  GlobalDataAccess = std::make_shared<TKCDataAccess>();
  std::filesystem::remove(SearchCacheFileName(GetDataBaseFileName()));
  DataStore().PrepareSearch();
  ASSERT_TRUE(DataStore().SearchPreparing());
  Type("isobar");
  // The window answers the keys while the index is built: each goes to the field, and the bar
  // says once what the search waits for.
  EXPECT_EQ(Form->edtSearch.get_text(), "isobar");
  ASSERT_TRUE(PumpUntil([&] { return !Pushed.empty(); }, 5.0));
  EXPECT_EQ(Pushed, std::vector<std::string>{"Preparing the search..."});
  EXPECT_TRUE(DataStore().SearchPreparing());

  ASSERT_TRUE(WaitForPage(SearchPageUrl("isobar"))) << ShownPage();
  EXPECT_FALSE(DataStore().SearchPreparing());
  EXPECT_EQ(Eval("Array.from(document.querySelectorAll('a.SearchHit .SortDescription'),"
                 " e => e.textContent).join('|')"),
            "Isobar legend");
  EXPECT_EQ(Pushed.size(), 1u);
  EXPECT_NE(StatusText(), "Preparing the search...");

  // Another program's write: the index is read anew beside the window, not at the next key.
  {
    TForeignWriterProcess Writer(
        GetDataBaseFileName(),
        "UPDATE Items SET SortDescription='Isobar key' WHERE SortDescription='Isobar legend';");
  }
  Form->edtSearch.select_region(0, -1);
  Type("key");
  EXPECT_EQ(Form->edtSearch.get_text(), "key");
  ASSERT_TRUE(PumpUntil([&] { return Pushed.size() == 2; }, 5.0));
  EXPECT_EQ(Pushed.back(), "Preparing the search...");
  ASSERT_TRUE(WaitForPage(SearchPageUrl("key"))) << ShownPage();
  EXPECT_EQ(Eval("Array.from(document.querySelectorAll('a.SearchHit .SortDescription'),"
                 " e => e.textContent).join('|')"),
            "Isobar key");
  EXPECT_EQ(Pushed.size(), 2u);
  Push.disconnect();
}

}  // namespace
