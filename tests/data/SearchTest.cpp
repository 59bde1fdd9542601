// Search: the matching rules as a table of queries against a small database file, and the
// index following changes made by this connection and by another program.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/search/Search.h"
#include "data/search/SearchText.h"
#include "support/ForeignWrite.h"

namespace {

// Two products; version 1.2 beside 1.20, so that version:1.2 must not take both.
const char* const Fixture[] = {
    "INSERT INTO software(ID,SoftwareName,Notes,Status,CreatedTime) VALUES"
    "(1,'Tide Tables','Harbour predictions',1,0),(2,'Weather Maps','contours of pressure',0,0)",
    "INSERT INTO versions(ID,SoftwareID,VersionNumber,VersionString,VersionName,Status) VALUES"
    "(1,1,0,'1.2','Spring tides',1),(2,1,0,'1.20','Neap',0),(3,2,0,'2.0','Isobars',2)",
    "INSERT INTO Items(ID,SoftwareID,VersionID,SortDescription,Notes,ItemType,Status) VALUES"
    "(1,1,1,'Über crash on export','when saving contours',1,0),"
    "(2,1,1,'Contour lines','draw <script> & more',0,0),"
    "(3,1,2,'Phrase order','the quick brown fox',2,2),"
    "(4,2,3,'Wind arrows wrong','see type:unknown markers',1,1)",
};

// A result as sorted lines: "S name", "V string", "I description".
std::vector<std::string> Lines(const TKTSearchResult& Result) {
  std::vector<std::string> Out;
  const TKTSearchSnapshot& Data = *Result.Snapshot;
  for (const std::size_t Index : Result.Softwares)
    Out.push_back("S " + Data.Softwares[Index].SoftwareName);
  for (const std::size_t Index : Result.Versions)
    Out.push_back("V " + Data.Versions[Index].Version.VersionString);
  for (const TKTSearchItem& Row : Result.Items) Out.push_back("I " + Row.Item.SortDescription);
  std::sort(Out.begin(), Out.end());
  return Out;
}

class TSearchTest : public TDataBaseTest {
 protected:
  void SetUp() override {
    TDataBaseTest::SetUp();
    OpenNewDataBase();
    for (const char* Statement : Fixture) GlobalDataBase->ExecSQL(Statement);
  }
  std::vector<std::string> Find(const std::string& Query) {
    return Lines(FSearch.Find(*GlobalDataBase, Query));
  }
  TKCSearch FSearch;
};

using TLines = std::vector<std::string>;

TEST_F(TSearchTest, MatchingRules) {
  const struct {
    const char* Query;
    TLines Expected;
  } Cases[] = {
      {"uber", {"I Über crash on export"}},
      {"CONTOUR", {"I Contour lines", "I Über crash on export", "S Weather Maps"}},
      {"\"brown fox\"", {"I Phrase order"}},
      {"\"fox brown\"", {}},
      {"\"quick bro", {"I Phrase order"}},
      {"wind arr", {"I Wind arrows wrong"}},
      {"harbour", {"S Tide Tables"}},
      {"spring", {"V 1.2"}},
      {"2.0", {"V 2.0"}},
      {"type:bug", {"I Wind arrows wrong", "I Über crash on export"}},
      {"type:bug|need contour", {"I Contour lines", "I Über crash on export"}},
      {"TYPE:Fixed", {"I Phrase order"}},
      {"status:finished", {"I Phrase order", "V 2.0"}},
      {"status:processing wind", {"I Wind arrows wrong"}},
      {"version:1.2", {"I Contour lines", "I Über crash on export", "V 1.2"}},
      {"product:\"Tide Tables\" contour", {"I Contour lines", "I Über crash on export"}},
      {"product:weather", {"I Wind arrows wrong", "S Weather Maps", "V 2.0"}},
      // Not a filter: searched as the text it is.
      {"type:unknown", {"I Wind arrows wrong"}},
      {"script", {"I Contour lines"}},
      {"&& || (( \"", {}},
      {"", {}},
      {"zebra", {}},
  };
  for (const auto& Case : Cases) EXPECT_EQ(Find(Case.Query), Case.Expected) << Case.Query;
}

// Signs that belong to a name stay in its word, so "c++" is not every word that begins with
// "c"; "#" and a number ask for that item.
TEST_F(TSearchTest, SignsOfANameAndItemNumbers) {
  GlobalDataBase->ExecSQL(
      "INSERT INTO Items(ID,SoftwareID,VersionID,SortDescription,Notes,ItemType,Status) VALUES"
      "(20,1,1,'C++ parser','',0,0),(21,1,1,'C# bindings','',0,0),"
      "(22,1,1,'Cache sizes.','see node.js and v1.2.3',0,0),(23,2,3,'Item#7 a+b','',0,0)");
  const struct {
    const char* Query;
    TLines Expected;
  } Cases[] = {
      {"c++", {"I C++ parser"}},
      {"C#", {"I C# bindings"}},
      {"c+", {"I C++ parser"}},
      {"node.js", {"I Cache sizes."}},
      {"node", {"I Cache sizes."}},
      {"v1.2", {"I Cache sizes."}},
      {"sizes", {"I Cache sizes."}},
      {"\"sizes see\"", {}},
      {"a+b", {"I Item#7 a+b"}},
      {"#2", {"I Contour lines"}},
      {"#2 contour", {"I Contour lines"}},
      {"#2 crash", {}},
      {"#2 #3", {"I Contour lines", "I Phrase order"}},
      {"#99", {}},
      {"#4 status:processing", {"I Wind arrows wrong"}},
      // Not a number: searched as text.
      {"#7x", {}},
      {"#", {}},
  };
  for (const auto& Case : Cases) EXPECT_EQ(Find(Case.Query), Case.Expected) << Case.Query;
  const std::vector<std::pair<std::size_t, std::size_t>> Marked = {{0, 3}};
  EXPECT_EQ(SearchMarks("C++ parser", ParseSearchQuery("c++")), Marked);
}

TEST_F(TSearchTest, MarksTheWordsTheQueryBegins) {
  const TKTSearchQuery Query = ParseSearchQuery("uber \"saving cont\" type:bug");
  const std::string Text = "Über crash when saving contours";
  const std::vector<std::pair<std::size_t, std::size_t>> Expected = {
      {0, 5}, {17, 23}, {24, 32}};  // "Ü" takes two bytes
  EXPECT_EQ(SearchMarks(Text, Query), Expected);
  EXPECT_EQ(FoldSearchText("ÉCOLE ﬁn"), "ecole fin");
}

TEST_F(TSearchTest, FollowsChangesOfThisConnectionAtOnce) {
  EXPECT_EQ(Find("zebra"), TLines{});
  TKCDataAccess Access;
  TKTItem Item;
  Item.SortDescription = "Zebra crossing";
  ASSERT_EQ(Access.GetItems()->InsertItem(2, 3, Item), 0);
  EXPECT_EQ(Find("zebra"), TLines{"I Zebra crossing"});
  ASSERT_EQ(Access.GetItems()->SetItemType(5, itFixed), 0);
  EXPECT_EQ(Find("type:fixed"), (TLines{"I Phrase order", "I Zebra crossing"}));
  ASSERT_EQ(Access.GetItems()->DeleteItem(5), 0);
  EXPECT_EQ(Find("zebra"), TLines{});
}

// Rows a delete left behind (the recover page's) are found nowhere: a version of a missing
// product, an item of a missing version or product, an item under another product's version.
// They come back with their owner.
TEST_F(TSearchTest, FindsOnlyWhatThePagesShow) {
  GlobalDataBase->ExecSQL(
      "INSERT INTO versions(ID,SoftwareID,VersionNumber,VersionString,VersionName,Status) VALUES"
      "(9,7,0,'9.9','Ghost tides',0)");
  GlobalDataBase->ExecSQL(
      "INSERT INTO Items(ID,SoftwareID,VersionID,SortDescription,Notes,ItemType,Status) VALUES"
      "(10,1,9,'Ghost under another product','',1,0),(11,7,9,'Ghost of a lost product','',1,0),"
      "(12,2,99,'Ghost of a lost version','',1,0),(13,1,3,'Ghost in the wrong product','',1,0)");
  EXPECT_EQ(Find("ghost"), TLines{});
  EXPECT_EQ(Find("type:bug"), (TLines{"I Wind arrows wrong", "I Über crash on export"}));
  EXPECT_EQ(Find("version:9.9"), TLines{});

  GlobalDataBase->ExecSQL(
      "INSERT INTO software(ID,SoftwareName,Notes,Status,CreatedTime) VALUES(7,'Found','',0,0)");
  EXPECT_EQ(Find("ghost"), (TLines{"I Ghost of a lost product", "V 9.9"}));
  // A version deleted in the program: its items go from the results with it.
  TKCDataAccess Access;
  ASSERT_EQ(Access.GetVersions()->DeleteVersion(1), 0);
  EXPECT_EQ(Find("contour"), TLines{"S Weather Maps"});
}

// A search keeps as many items as asked for, the first in the list's order, and counts them
// all: rows of the index and rows changed since it was made alike.
TEST_F(TSearchTest, KeepsTheFirstItemsAskedForAndCountsThemAll) {
  GlobalDataBase->ExecSQL("UPDATE Items SET SortDescription='Contour arrows' WHERE ID=4");
  const TKTSearchResult All = FSearch.Find(*GlobalDataBase, "contour");
  ASSERT_EQ(All.ItemCount, 3u);
  ASSERT_EQ(All.Items.size(), 3u);
  for (const std::size_t Kept : {0u, 1u, 2u, 3u, 5u}) {
    const TKTSearchResult Some = FSearch.Find(*GlobalDataBase, "contour", Kept);
    EXPECT_EQ(Some.ItemCount, 3u) << Kept;
    ASSERT_EQ(Some.Items.size(), std::min<std::size_t>(Kept, 3)) << Kept;
    for (std::size_t At = 0; At < Some.Items.size(); ++At) {
      EXPECT_EQ(Some.Items[At].Item.ID, All.Items[At].Item.ID) << Kept;
      EXPECT_EQ(Some.Items[At].Item.SortDescription, All.Items[At].Item.SortDescription);
      EXPECT_EQ(Some.Items[At].Item.Notes, All.Items[At].Item.Notes);
    }
    EXPECT_FALSE(Some.Empty());
  }
}

TEST_F(TSearchTest, FollowsChangesOfAnotherProgram) {
  EXPECT_EQ(Find("giraffe"), TLines{});
  ExecOnFile(GetDataBaseFileName(), "UPDATE Items SET SortDescription='Giraffe' WHERE ID=4");
  EXPECT_EQ(Find("giraffe"), TLines{"I Giraffe"});
  ExecOnFile(GetDataBaseFileName(), "DELETE FROM software WHERE ID=2");
  EXPECT_EQ(Find("weather"), TLines{});
}

}  // namespace
