// The recover page's commands through the command handler: the page, a restore that the
// window's tree must follow, and a group that changed meanwhile, refused with the reason.
#include <gtest/gtest.h>

#include "browser/CommandUrls.h"
#include "data/records/IDataAccess.h"
#include "data/sqlite/DataBase.h"
#include "support/BrowserTestSupport.h"

namespace {

// Each add is asserted to give ID 1 and the delete to give 0, so the IDs written into the URLs and
// the expected markup below hold.
class RecoverCommandsTest : public BrowserTest {
 protected:
  // Product 1 deleted with its version 1 and item 1 left behind.
  void SetUp() override {
    BrowserTest::SetUp();
    ASSERT_EQ(AddSoftware("Alpha"), 1);
    ASSERT_EQ(AddVersion(1, "1.0", "First"), 1);
    ASSERT_EQ(AddItem(1, 1, itBug, "Crash <left>"), 1);
    ASSERT_EQ(GlobalDataAccess->GetSoftwares()->DeleteSoftware(1), 0);
  }
};

TEST_F(RecoverCommandsTest, RestoreAnswersWithThePageAndRefusesAGroupThatIsBack) {
  const TFakeAnswer Page = FEngine->Issue(RecoverPageUrl(), std::nullopt);
  EXPECT_NE(Page.Body.find("Deleted product 1"), std::string::npos) << Page.Body;
  // The stored description "Crash <left>" must reach the page HTML-escaped.
  EXPECT_NE(Page.Body.find("Crash &lt;left&gt;"), std::string::npos);
  EXPECT_NE(Page.Body.find("onclick=\"DeleteOrphans(1, -1, 1, 1)\""), std::string::npos);

  const std::string Restore = CommandUrl("RestoreOrphans", "SoftwareID=1");
  const TFakeAnswer Restored = FEngine->Issue(Restore, std::nullopt);
  // A successful restore answers with a script that sends the browser back to the recover page.
  EXPECT_NE(Restored.Body.find("location.href=\"" + RecoverPageUrl() + "\""), std::string::npos)
      << Restored.Body;
  EXPECT_EQ(VersionsOf(1).size(), 1u);
  // The window's tree is told exactly once, through SoftwareListChanged, and nothing else is
  // called on the handle.
  EXPECT_EQ(FHandle.Calls, std::vector<std::string>{"SoftwareListChanged"});
  EXPECT_TRUE(FShownErrors.empty());

  // Product 1 now exists again, so both a second restore and a delete of the orphans must be
  // refused. The errors are cleared each round so the count of one belongs to that command alone.
  for (const std::string& Url : {Restore, CommandUrl("DeleteOrphans", "SoftwareID=1")}) {
    FShownErrors.clear();
    const TFakeAnswer Refused = FEngine->Issue(Url, std::nullopt);
    EXPECT_NE(Refused.Body.find("Not saved"), std::string::npos) << Url;
    ASSERT_EQ(FShownErrors.size(), 1u) << Url;
    EXPECT_NE(FShownErrors[0].find("exists again"), std::string::npos) << FShownErrors[0];
  }
  // The refused delete left the item in place, and the recover page has nothing left to list.
  EXPECT_EQ(ItemsOf(1, 1).size(), 1u);
  EXPECT_NE(FEngine->Issue(RecoverPageUrl(), std::nullopt).Body.find("Nothing to recover"),
            std::string::npos);
}

}  // namespace
