// The bar a list page shows after a delete, through the command handler: it names the
// deleted row, and its Undo takes back only that delete, never a later change.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "browser/CommandUrls.h"
#include "data/DataAccess.h"
#include "data/UndoDataAccess.h"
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

  const std::string List = NextUrl(
      FEngine->Issue(CommandUrl("DeleteItem", Ids + "&ItemID=" + std::to_string(Doomed))).Body);
  ASSERT_EQ(0u, List.find(ItemsPageUrl(Software, Version) + "&" + DeletedStepParam + "=")) << List;
  const std::string Step = List.substr(List.rfind('=') + 1);
  EXPECT_NE(std::string::npos,
            FEngine->Issue(List).Body.find("<span>Item &#39;Depth &lt;contours&gt;&#39; deleted."
                                           "</span><button type=\"button\" onclick=\"UndoDeleted(" +
                                           Step + ")\">Undo</button>"));

  // A later change: the same page shows no bar, and the old Undo changes nothing.
  ASSERT_EQ(0, GlobalDataAccess->GetItems()->SetItemStatus(Kept, stFinished));
  EXPECT_EQ(std::string::npos, FEngine->Issue(List).Body.find("UndoBar"));
  const std::string Undo = CommandUrl("Undo", Ids + "&Step=" + Step);
  EXPECT_EQ(ItemsPageUrl(Software, Version), NextUrl(FEngine->Issue(Undo).Body));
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

}  // namespace
