// The bar a list page shows after a delete, through the command handler: it names the
// deleted row, and its Undo takes back only that delete, never a later change.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "browser/CommandUrls.h"
#include "browser/UndoBar.h"
#include "data/DataAccess.h"
#include "data/undo/UndoDataAccess.h"
#include "support/BrowserTestSupport.h"

namespace {

class UndoBarTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    GlobalDataAccess = std::make_shared<TKCUndoDataAccess>(std::make_shared<TKCDataAccess>());
  }

  // Where the answer sends the browser.
  static std::string NextUrl(const std::string& Answer) {
    std::smatch Match;
    return std::regex_search(Answer, Match, std::regex("location.href=\"([^\"]*)\""))
               ? Match[1].str()
               : std::string();
  }
};

TEST_F(UndoBarTest, TheBarUndoesItsDeleteOnlyWhileItIsTheLastChange) {
  const std::int32_t Software = AddSoftware("Chart plotter");
  const std::int32_t Version = AddVersion(Software, "1.0", "First light");
  const std::int32_t Kept = AddItem(Software, Version, itNeed, "Tide tables");
  const std::int32_t Doomed = AddItem(Software, Version, itNeed, "Depth <contours>");
  const std::string Ids =
      "SoftwareID=" + std::to_string(Software) + "&VersionID=" + std::to_string(Version);

  const std::string List = ItemsPageUrl(Software, Version);
  EXPECT_EQ(
      "Added Success;<script>location.href=\"" + List + "\"</script>",
      FEngine->Issue(CommandUrl("DeleteItem", Ids + "&ItemID=" + std::to_string(Doomed))).Body);
  const std::string Step = std::to_string(LastUndoStep(GlobalDataAccess->History()));
  const std::string Bar =
      "<span>Item &#39;Depth &lt;contours&gt;&#39; deleted.</span><button "
      "type=\"button\" onclick=\"UndoDeleted(" +
      Step + ")\">Undo</button>";
  EXPECT_NE(std::string::npos, FEngine->Issue(List).Body.find(Bar));
  // The list opened again shows none; a page sent on to its place names the step and does.
  EXPECT_EQ(std::string::npos, FEngine->Issue(List).Body.find("UndoBar"));
  const std::string Place = WithDeletedStep(List + "&ItemType=0", std::stoull(Step));
  EXPECT_NE(std::string::npos, FEngine->Issue(Place).Body.find(Bar));

  // A later change: that page shows no bar, and the old Undo changes nothing.
  ASSERT_EQ(0, GlobalDataAccess->GetItems()->SetItemStatus(Kept, stFinished));
  EXPECT_EQ(std::string::npos, FEngine->Issue(Place).Body.find("UndoBar"));
  const std::string Undo = CommandUrl("Undo", Ids + "&Step=" + Step);
  EXPECT_EQ(List, NextUrl(FEngine->Issue(Undo).Body));
  ASSERT_EQ(1u, FShownErrors.size());
  EXPECT_EQ(1u, ItemsOf(Software, Version).size());
  EXPECT_EQ(stFinished, ItemsOf(Software, Version)[0].Status);

  // With the later change taken back, the delete is the last change again: its Undo works.
  GlobalDataAccess->History()->Undo();
  FEngine->Issue(Undo);
  EXPECT_EQ(1u, FShownErrors.size());
  ASSERT_EQ(2u, ItemsOf(Software, Version).size());
  EXPECT_EQ(Doomed, ItemsOf(Software, Version)[1].ID);
}

// Every delete is answered with its list's address alone; the bar waits for the next page the
// browser asks for, and only that list shows it.
TEST_F(UndoBarTest, OnlyTheNextLoadOfTheAnsweredListShowsTheBar) {
  const std::int32_t Software = AddSoftware("Chart plotter");
  const std::int32_t First = AddVersion(Software, "1.0", "First light");
  const std::int32_t Second = AddVersion(Software, "2.0", "Second light");
  const std::int32_t Third = AddVersion(Software, "3.0", "Third light");
  const std::int32_t Item = AddItem(Software, First, itNeed, "Tide tables");
  const std::string SoftwareIds = "SoftwareID=" + std::to_string(Software);
  struct TCase {
    std::string Delete, List, Before;
  };
  const TCase Cases[] = {
      {CommandUrl("DeleteVersion", SoftwareIds + "&VersionID=" + std::to_string(Second)),
       VersionsPageUrl(Software), ""},
      {CommandUrl("DeleteItems", SoftwareIds + "&VersionID=" + std::to_string(First) +
                                     "&ItemIDs=" + std::to_string(Item)),
       ItemsPageUrl(Software, First), ""},
      // Another page first: the list then shows no bar.
      {CommandUrl("DeleteVersion", SoftwareIds + "&VersionID=" + std::to_string(Third)),
       VersionsPageUrl(Software), ItemsPageUrl(Software, First)},
  };
  for (const TCase& Case : Cases) {
    EXPECT_EQ("Added Success;<script>location.href=\"" + Case.List + "\"</script>",
              FEngine->Issue(Case.Delete).Body);
    if (!Case.Before.empty()) {
      EXPECT_EQ(std::string::npos, FEngine->Issue(Case.Before).Body.find("UndoBar"));
    }
    EXPECT_EQ(Case.Before.empty(),
              FEngine->Issue(Case.List).Body.find("class=\"UndoBar\"") != std::string::npos)
        << Case.Delete;
  }
}

}  // namespace
