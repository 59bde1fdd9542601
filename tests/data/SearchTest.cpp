// Search: the matching rules as a table of queries against a small database file, and the
// index following changes made by this connection and by another program.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/Search.h"
#include "data/SearchText.h"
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
  for (const std::size_t Index : Result.Items)
    Out.push_back("I " + Data.Items[Index].Item.SortDescription);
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

TEST_F(TSearchTest, FollowsChangesOfAnotherProgram) {
  EXPECT_EQ(Find("giraffe"), TLines{});
  ExecOnFile(GetDataBaseFileName(), "UPDATE Items SET SortDescription='Giraffe' WHERE ID=4");
  EXPECT_EQ(Find("giraffe"), TLines{"I Giraffe"});
  ExecOnFile(GetDataBaseFileName(), "DELETE FROM software WHERE ID=2");
  EXPECT_EQ(Find("weather"), TLines{});
}

}  // namespace
