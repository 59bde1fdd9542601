// Changes to several items at once, and the item counts of a version, checked in the
// database file with a connection of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "TestSupport.h"
#include "data/records/ItemRows.h"
#include "data/records/ItemsBulk.h"
#include "data/records/Progress.h"

namespace {

// Products 1 and 2, versions 1 and 2 of product 1 and 3 of product 2, and their items, on
// TBase's database.
template <class TBase>
class TBulkItems : public TBase {
 protected:
  void SetUp() override {
    TBase::SetUp();
    if (this->IsSkipped() || this->HasFatalFailure()) return;
    this->AddProducts(2);
    for (const std::int32_t Owner : {1, 1, 2}) this->AddVersionTo(Owner, "v");
    PutItems();
  }

  // Items 1, 2 and 4 of version 1, item 3 of the other software; in place of whatever is
  // there.
  void PutItems() {
    GlobalDataBase->ExecSQL("DELETE FROM Items");
    GlobalDataBase->ExecSQL(
        "INSERT INTO Items(ID,SoftwareID,VersionID,SortDescription,Notes,ItemType,Status,"
        "CreatedTime) VALUES(1,1,1,'a','',0,0,0),(2,1,1,'b','',1,1,0),"
        "(3,2,3,'other product','',1,0,0),(4,1,1,'c','',1,2,0)");
  }

  // "ID:VersionID:ItemType:Status;" of every item, in ID order.
  std::string Rows() {
    std::string Text;
    for (std::int32_t ID = 1; ID <= 4; ++ID) {
      const std::string Where = " FROM Items WHERE ID=" + std::to_string(ID);
      if (this->QueryInt("SELECT COUNT(*)" + Where) == 0) continue;
      Text += std::to_string(ID) + ":" +
              std::to_string(this->QueryInt("SELECT VersionID" + Where)) + ":" +
              std::to_string(this->QueryInt("SELECT ItemType" + Where)) + ":" +
              std::to_string(this->QueryInt("SELECT Status" + Where)) + ";";
    }
    return Text;
  }

  std::string FError;
};

// On the file alone: its refusals come from SQLite triggers.
using TItemsBulkTest = TBulkItems<TRepositoryTest>;
class TItemsBulkBothTest : public TBulkItems<TRepositoryOnBothTest> {};

TEST_P(TItemsBulkBothTest, MoveTakesOnlyTheSoftwaresItemsToItsOwnVersion) {
  EXPECT_EQ(0, MoveItems(1, {1, 3, 4}, 2, FError)) << FError;
  EXPECT_EQ("1:2:0:0;2:1:1:1;3:3:1:0;4:2:1:2;", Rows());

  // A version of another software is refused and nothing moves.
  EXPECT_NE(0, MoveItems(1, {2}, 3, FError));
  EXPECT_NE(std::string::npos, FError.find("no version with ID 3")) << FError;
  EXPECT_EQ("1:2:0:0;2:1:1:1;3:3:1:0;4:2:1:2;", Rows());
}

TEST_F(TItemsBulkTest, EachChangeIsMadeForAllItemsOrForNone) {
  struct TCase {
    const char* Name;
    std::function<std::int32_t(std::string&)> Run;
    const char* After;
  };
  const TCase Cases[] = {
      {"type",
       [](std::string& E) {
         return SetItemsType({1, 2}, itFixed, E);
       },
       "1:1:2:0;2:1:2:1;3:3:1:0;4:1:1:2;"},
      {"status",
       [](std::string& E) {
         return SetItemsStatus({1, 2}, stFinished, E);
       },
       "1:1:0:2;2:1:1:2;3:3:1:0;4:1:1:2;"},
      {"delete",
       [](std::string& E) {
         return DeleteItems({1, 2}, E);
       },
       "3:3:1:0;4:1:1:2;"},
      {"move",
       [](std::string& E) {
         return MoveItems(1, {1, 2}, 2, E);
       },
       "1:2:0:0;2:2:1:1;3:3:1:0;4:1:1:2;"},
  };
  const std::string Before = Rows();
  for (const TCase& Case : Cases) {
    // Another program refuses any change to item 2: item 1, changed first, goes back too.
    GlobalDataBase->ExecSQL(
        "CREATE TRIGGER RefuseUpdate BEFORE UPDATE ON Items WHEN OLD.ID=2 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    GlobalDataBase->ExecSQL(
        "CREATE TRIGGER RefuseDelete BEFORE DELETE ON Items WHEN OLD.ID=2 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_NE(0, Case.Run(FError)) << Case.Name;
    EXPECT_NE(std::string::npos, FError.find("refused")) << Case.Name << ": " << FError;
    EXPECT_EQ(Before, Rows()) << Case.Name;

    GlobalDataBase->ExecSQL("DROP TRIGGER RefuseUpdate");
    GlobalDataBase->ExecSQL("DROP TRIGGER RefuseDelete");
    EXPECT_EQ(0, Case.Run(FError)) << Case.Name << ": " << FError;
    EXPECT_EQ(Case.After, Rows()) << Case.Name;
    EXPECT_TRUE(FError.empty()) << Case.Name;
    PutItems();
  }
}

TEST_P(TItemsBulkBothTest, CountsAreByTypeAndStatusOfOneVersion) {
  GlobalDataBase->ExecSQL(
      "INSERT INTO Items(SoftwareID,VersionID,SortDescription,Notes,ItemType,Status,CreatedTime) "
      "VALUES(1,1,'unknown type','',7,0,0),(1,1,'second c','',1,2,0),"
      "(1,1,'type past a byte','',257,0,0),(1,1,'unknown status','',0,-1,0)");
  const TKTItemCounts Counts = GetItemCounts(1, 1);
  const TKTItemCounts Expected = {{{1, 0, 0}, {0, 1, 2}, {0, 0, 0}}};
  EXPECT_EQ(Expected, Counts);
  EXPECT_EQ((TKTItemCounts{}), GetItemCounts(1, 2));

  // The items page counts while it lists every item: the same counts, and the same rows.
  std::string Listed, Visited;
  VisitItemList(1, 1, itAll, [&Listed](const TKTItemRow& Row) {
    Listed += std::to_string(Row.ID) + std::string(Row.SortDescription) + ";";
  });
  EXPECT_EQ(Expected, VisitAllItems(1, 1, [&Visited](const TKTItemRow& Row) {
              Visited += std::to_string(Row.ID) + std::string(Row.SortDescription) + ";";
            }));
  EXPECT_EQ(Listed, Visited);
  EXPECT_EQ(7u, std::count(Visited.begin(), Visited.end(), ';'));
  EXPECT_EQ((TKTItemCounts{}), VisitAllItems(1, 2, [](const TKTItemRow&) {}));
}

ORDWELL_ON_BOTH_STORES(TItemsBulkBothTest);

}  // namespace
