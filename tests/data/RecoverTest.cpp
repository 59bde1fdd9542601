// What deletes leave behind, found, restored under the old IDs and deleted for good, on a real
// database file.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/records/Progress.h"
#include "data/safety/Recover.h"

namespace {

class RecoverTest : public TRepositoryOnBothTest {
 protected:
  // Product 1 keeps version 1 but loses version 2 (with item "lost in 2"); product 2 goes
  // with its version 3 and the items of 3, one of them under a version that is gone too.
  void SetUp() override {
    TRepositoryOnBothTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    AddProducts(2);
    AddVersionTo(1, "1.0");
    AddVersionTo(1, "2.0");
    AddVersionTo(2, "3.0");
    Items().InsertItem(1, 1, MakeItem("kept", itNeed));
    Items().InsertItem(1, 2, MakeItem("lost in 2", itBug));
    Items().InsertItem(2, 3, MakeItem("lost in 3", itNeed));
    AddLooseItem(2, 77, "lost in 77", itFixed);
    ASSERT_EQ(Versions().DeleteVersion(2), 0);
    ASSERT_EQ(Softwares().DeleteSoftware(2), 0);
  }

  static std::string Texts(const std::vector<TKTOrphan>& Rows) {
    std::string Out;
    for (const TKTOrphan& Row : Rows) Out += std::to_string(Row.ID) + ":" + Row.Text + ";";
    return Out;
  }
};

TEST_P(RecoverTest, GroupsWhatIsLeftByTheMissingProductOrVersion) {
  const std::vector<TKTOrphanGroup> Groups = FindOrphans(*GlobalDataBase);
  ASSERT_EQ(Groups.size(), 2u);
  EXPECT_TRUE(Groups[0].IsProduct());
  EXPECT_EQ(Groups[0].SoftwareID, 2);
  EXPECT_EQ(Texts(Groups[0].Versions), "3:3.0 Name 3.0;");
  EXPECT_EQ(Texts(Groups[0].Items), "3:lost in 3;4:lost in 77;");
  EXPECT_FALSE(Groups[1].IsProduct());
  EXPECT_EQ(Groups[1].SoftwareID, 1);
  EXPECT_EQ(Groups[1].VersionID, 2);
  EXPECT_EQ(Texts(Groups[1].Versions), "");
  EXPECT_EQ(Texts(Groups[1].Items), "2:lost in 2;");
}

// The tree's open-item badges count what the pages show: none of the rows left behind, until
// their owner is back.
TEST_P(RecoverTest, OpenItemCountsLeaveOutWhatIsLeftBehind) {
  // Under version 3, which belongs to product 2: no page of product 1 lists it.
  AddLooseItem(1, 3, "under a version of product 2", itBug);
  using TCounts = std::map<std::int32_t, std::int32_t>;
  EXPECT_EQ(GetOpenItemCounts(), (TCounts{{1, 1}}));
  RestoreOrphanOwner(*GlobalDataBase, 1, 2);
  EXPECT_EQ(GetOpenItemCounts(), (TCounts{{1, 2}}));
  RestoreOrphanOwner(*GlobalDataBase, 2, -1);
  // Product 2's version 77 is still missing.
  EXPECT_EQ(GetOpenItemCounts(), (TCounts{{1, 2}, {2, 1}}));
}

TEST_P(RecoverTest, RestoringTheOwnersBringsEveryRowBackIntoTheLists) {
  RestoreOrphanOwner(*GlobalDataBase, 1, 2);
  RestoreOrphanOwner(*GlobalDataBase, 2, -1);
  TKTSoftware Product;
  Softwares().GetSoftware(2, Product);
  EXPECT_EQ(Product.SoftwareName, "Recovered product 2");
  TKTVersions Restored;
  Versions().GetVersionList(1, Restored);
  ASSERT_EQ(Restored.size(), 2u);
  EXPECT_EQ(Restored[1].ID, 2);
  EXPECT_EQ(Restored[1].VersionString, "Recovered version 2");
  TKTItems Lost;
  Items().GetItemList(1, 2, itAll, Lost);
  ASSERT_EQ(Lost.size(), 1u);
  EXPECT_EQ(Lost[0].SortDescription, "lost in 2");
  // With product 2 back, the item under its missing version 77 waits for that version.
  const std::vector<TKTOrphanGroup> Left = FindOrphans(*GlobalDataBase);
  ASSERT_EQ(Left.size(), 1u);
  EXPECT_EQ(Left[0].VersionID, 77);
  RestoreOrphanOwner(*GlobalDataBase, 2, 77);
  EXPECT_TRUE(FindOrphans(*GlobalDataBase).empty());
  // A group that is whole again is refused, not restored twice.
  EXPECT_THROW(RestoreOrphanOwner(*GlobalDataBase, 2, -1), EKRecover);
  EXPECT_THROW(RestoreOrphanOwner(*GlobalDataBase, 1, 2), EKRecover);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM software"), 2);
}

TEST_P(RecoverTest, DeleteForGoodRemovesOnlyTheGroupsRows) {
  EXPECT_EQ(DeleteOrphans(*GlobalDataBase, 2, -1), 3);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM versions"), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM Items"), 2);
  EXPECT_EQ(DeleteOrphans(*GlobalDataBase, 1, 2), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM Items"), 1);
  EXPECT_TRUE(FindOrphans(*GlobalDataBase).empty());
  // Rows a page shows are never deleted as left behind.
  EXPECT_THROW(DeleteOrphans(*GlobalDataBase, 1, 1), EKRecover);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM Items WHERE VersionID=1"), 1);
}

TEST_P(RecoverTest, AVersionIDTakenByAnotherProductCanOnlyBeDeleted) {
  AddLooseItem(1, 3, "filed under a version of product 2", itBug);
  const std::vector<TKTOrphanGroup> Groups = FindOrphans(*GlobalDataBase);
  ASSERT_EQ(Groups.size(), 3u);
  EXPECT_EQ(Groups[2].VersionID, 3);
  EXPECT_THROW(RestoreOrphanOwner(*GlobalDataBase, 1, 3), EKRecover);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM versions WHERE ID=3 AND SoftwareID=2"), 1);
  EXPECT_EQ(DeleteOrphans(*GlobalDataBase, 1, 3), 1);
}

ORDWELL_ON_BOTH_STORES(RecoverTest);

}  // namespace
