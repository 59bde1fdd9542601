/*
 * Item repository tests, run on both stores. SetUp builds three products, versions 2 and 4 of
 * product 1 and version 3 of product 3, then five items under product 1 and one loose item under
 * product 3. Each test lists, reads, changes or deletes these rows through Items() and checks the
 * result by list, by single read or by direct SQL. Descriptions turns a list into one text, so
 * that one assertion checks a list's content and order together.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "TestSupport.h"

namespace {

// Each description is followed by ";", so an empty list gives "" and "a;b;" differs from "b;a;".
std::string Descriptions(const TKTItems& List) {
  std::string Result;
  for (const TKTItem& Item : List) Result += Item.SortDescription + ";";
  return Result;
}

class TItemsTest : public TRepositoryOnBothTest {
 protected:
  void SetUp() override {
    TRepositoryOnBothTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    AddProducts(3);
    for (const std::int32_t Owner : {1, 1, 3, 1}) AddVersionTo(Owner, "v");  // 2 and 4 of 1
    Items().InsertItem(1, 2, MakeItem("need", itNeed));
    Items().InsertItem(1, 2, MakeItem("bug", itBug, stFinished));
    // The loose item is under product 3 but version 2, which is product 1's. It takes ID 3, which
    // is why the "fixed" item read later has ID 4.
    AddLooseItem(3, 2, "other product", itBug);
    Items().InsertItem(1, 2, MakeItem("fixed", itFixed, stProcessing));
    Items().InsertItem(1, 4, MakeItem("other version", itNeed));
    Items().InsertItem(1, 2, MakeItem("second bug", itBug));
  }
};

TEST_P(TItemsTest, ListSelectsByProductVersionAndType) {
  TKTItems List;
  EXPECT_EQ(Items().GetItemList(1, 2, itAll, List), 0);
  // The items come in insertion order, and the product 3 item is left out even though it shares
  // version 2.
  EXPECT_EQ(Descriptions(List), "need;bug;fixed;second bug;");
  EXPECT_EQ(Items().GetItemList(1, 2, itBug, List), 0);  // the array is emptied first
  EXPECT_EQ(Descriptions(List), "bug;second bug;");
  // The list matches on both stored IDs, so product 3 with product 1's version 2 still finds the
  // loose item.
  Items().GetItemList(3, 2, itAll, List);
  EXPECT_EQ(Descriptions(List), "other product;");
  Items().GetItemList(3, 4, itAll, List);
  EXPECT_TRUE(List.empty());
}

TEST_P(TItemsTest, EveryFieldIsReadBack) {
  TKTItem Row;
  Items().GetItem(4, Row);
  EXPECT_EQ(Row.ID, 4);
  EXPECT_EQ(Row.SortDescription, "fixed");
  EXPECT_EQ(Row.Notes, "Notes: fixed");
  EXPECT_EQ(Row.ItemType, itFixed);
  EXPECT_EQ(Row.Status, stProcessing);
  EXPECT_EQ(Row.CreatedTime, 45001.125);
  TKTItems List;
  Items().GetItemList(1, 2, itFixed, List);
  ASSERT_EQ(List.size(), 1u);
  EXPECT_EQ(List[0].ID, 4);
  EXPECT_EQ(List[0].CreatedTime, 45001.125);
}

TEST_P(TItemsTest, UpdateKeepsCreatedTimeAndOwnersAndUsesTheIDArgument) {
  // The ID and CreatedTime set here must be ignored: ID 1 is not the argument 2, and item 1 is
  // checked below to be untouched.
  TKTItem Changed = MakeItem("changed; 'x' \"y\"", itBug, stFinished);
  Changed.ID = 1;
  Changed.CreatedTime = 1.0;
  EXPECT_EQ(Items().UpdateItem(2, Changed), 0);
  TKTItem Row;
  Items().GetItem(2, Row);
  EXPECT_EQ(Row.SortDescription, "changed; 'x' \"y\"");
  EXPECT_EQ(Row.Notes, "Notes: changed; 'x' \"y\"");
  EXPECT_EQ(Row.CreatedTime, 45001.125);
  // With product 1 and version 2, the value is 1 * 10 + 2 = 12, so neither owner changed.
  EXPECT_EQ(QueryInt("SELECT SoftwareID * 10 + VersionID FROM Items WHERE ID = 2"), 12);
  Items().GetItem(1, Row);
  EXPECT_EQ(Row.SortDescription, "need");
}

TEST_P(TItemsTest, StatusAndTypeChangeAloneAndMissingIDsChangeNothing) {
  EXPECT_EQ(Items().SetItemStatus(1, stFinished), 0);
  EXPECT_EQ(Items().SetItemType(1, itFixed), 0);
  TKTItem Row;
  Items().GetItem(1, Row);
  EXPECT_EQ(Row.Status, stFinished);
  EXPECT_EQ(Row.ItemType, itFixed);
  EXPECT_EQ(Row.SortDescription, "need");
  EXPECT_EQ(Items().SetItemType(1, itAll), 0);  // the ordinal is written as it is
  EXPECT_EQ(QueryInt("SELECT ItemType FROM Items WHERE ID = 1"), 3);

  // This sum over all rows serves as a fingerprint, and a change of one row's status or type would
  // alter it.
  const std::int64_t Before = QueryInt("SELECT sum(Status * 10 + ItemType) FROM Items");
  EXPECT_EQ(Items().SetItemStatus(99, stProcessing), 0);
  EXPECT_EQ(Items().SetItemType(99, itBug), 0);
  EXPECT_EQ(QueryInt("SELECT sum(Status * 10 + ItemType) FROM Items"), Before);
}

TEST_P(TItemsTest, DeleteAndMissingReads) {
  EXPECT_EQ(Items().DeleteItem(2), 0);
  TKTItems List;
  Items().GetItemList(1, 2, itBug, List);
  EXPECT_EQ(Descriptions(List), "second bug;");
  TKTItem Row = MakeItem("stale", itBug, stFinished);
  Row.ID = 2;
  // The stale values show that reading a missing ID resets every field to its default instead of
  // leaving it as it was.
  Items().GetItem(2, Row);
  EXPECT_EQ(Row.ID, 0);
  EXPECT_EQ(Row.SortDescription, "");
  EXPECT_EQ(Row.Notes, "");
  EXPECT_EQ(Row.ItemType, itNeed);
  EXPECT_EQ(Row.Status, stWaiting);
  EXPECT_EQ(Row.CreatedTime, 0.0);
}

// A row under a missing owner would show on no page: the insert is refused with a message
// that says so, and nothing is written.
TEST_P(TItemsTest, AddsUnderMissingOwnersAreRefused) {
  ASSERT_EQ(Softwares().DeleteSoftware(3), 0);  // its version 3 stays
  // Both row counts are folded into one number, so one comparison covers both tables.
  const std::int64_t Before =
      QueryInt("SELECT count(*) FROM Items") * 100 + QueryInt("SELECT count(*) FROM versions");
  EXPECT_EQ(Versions().InsertVersion(3, MakeVersion("x")), SQLITE_CONSTRAINT);
  EXPECT_EQ(
      Versions().LastErrorMessage(),
      "There is no software with ID 3 (it may have been deleted): the version was not added.");
  // The pairs are: a deleted product with its version, product 1 with product 3's version, a
  // version that does not exist, and negative IDs. The message kept afterwards is the one from the
  // last pair.
  for (const auto& [SoftwareID, VersionID] : {std::pair{3, 3}, {1, 3}, {1, 9}, {-1, -1}}) {
    EXPECT_EQ(Items().InsertItem(SoftwareID, VersionID, MakeItem("x", itBug)), SQLITE_CONSTRAINT)
        << SoftwareID << "/" << VersionID;
  }
  EXPECT_EQ(Items().LastErrorMessage(),
            "There is no software with ID -1 (it may have been deleted): the item was not added.");
  Items().InsertItem(1, 3, MakeItem("x", itBug));
  EXPECT_EQ(Items().LastErrorMessage(),
            "The software has no version with ID 3 (it may have been deleted): the item was not "
            "added.");
  // The refused inserts leave no parameters bound for the next statement.
  EXPECT_FALSE(GlobalDataBase->HasPendingParams());
  EXPECT_EQ(
      QueryInt("SELECT count(*) FROM Items") * 100 + QueryInt("SELECT count(*) FROM versions"),
      Before);
  // A valid pair is still accepted after the refusals.
  EXPECT_EQ(Items().InsertItem(1, 4, MakeItem("x", itBug)), 0);
}

ORDWELL_ON_BOTH_STORES(TItemsTest);

}  // namespace
