// The search's index brought up to date row by row: after every change made through the
// program's own writes, a search kept across the changes finds exactly what a search built
// afresh on the same file finds, in the same order, with the same names around it.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/records/ItemsBulk.h"
#include "data/search/Search.h"
#include "data/undo/UndoDataAccess.h"
#include "data/undo/UndoHistory.h"
#include "support/ForeignWrite.h"
#include "support/SearchDescription.h"

namespace {

// The rows every test starts from: three products, four versions and six items with fixed IDs,
// written with plain SQL before any search exists. Item 3's notes hold "the quick brown fox" in
// that order, so the two phrase queries start out matching it.
const char* const Fixture[] = {
    "INSERT INTO software(ID,SoftwareName,Notes,Status,CreatedTime) VALUES"
    "(1,'Tide Tables','Harbour predictions',1,0),(2,'Weather Maps','contours of pressure',0,0),"
    "(3,'Chart Plotter','depth soundings',0,0)",
    "INSERT INTO versions(ID,SoftwareID,VersionNumber,VersionString,VersionName,Status) VALUES"
    "(1,1,0,'1.2','Spring tides',1),(2,1,0,'1.20','Neap',0),(3,2,0,'2.0','Isobars',2),"
    "(4,3,0,'0.9','Soundings',0)",
    "INSERT INTO Items(ID,SoftwareID,VersionID,SortDescription,Notes,ItemType,Status) VALUES"
    "(1,1,1,'Crash on export','when saving contours',1,0),"
    "(2,1,1,'Contour lines','draw more',0,0),"
    "(3,1,2,'Phrase order','the quick brown fox',2,2),"
    "(4,2,3,'Wind arrows wrong','see pressure markers',1,1),"
    "(5,3,4,'Depth crash','soundings in fathoms',1,0),"
    "(6,3,4,'Quick zoom','brown water',0,1)",
};

// Words the changes below bring and take, filters, phrases and prefixes.
const char* const Queries[] = {
    "crash",
    "contour",
    "quick",
    "\"brown fox\"",
    "\"quick brown\"",
    "zebra",
    "zeb",
    "giraffe",
    "type:bug",
    "status:finished",
    "type:fixed crash",
    "version:1.2",
    "version:3.0",
    "product:tide",
    "product:\"ocean charts\"",
    "soundings",
    "pressure",
    "tides",
    "neap",
    "status:waiting",
    "wind",
    "isobars",
};

// One fixture object lives for one test, so FKept sees every step of the long test in turn and is
// never rebuilt from scratch by the fixture itself.
class TSearchUpdateTest : public TDataBaseTest {
 protected:
  // The base SetUp points the store at the temporary folder first; only then can OpenNewDataBase
  // create the schema that the fixture statements insert into.
  void SetUp() override {
    TDataBaseTest::SetUp();
    OpenNewDataBase();
    for (const char* Statement : Fixture) GlobalDataBase->ExecSQL(Statement);
  }

  // Every query on the kept search against a search built now.
  void ExpectSameAsFresh(const std::string& Step) {
    // Built anew on each call, so it reads the file as it stands after the step and serves as the
    // reference the kept search must match.
    TKCSearch Fresh;
    // Each query's two results are compared as described strings, so a difference in order or in
    // the names shown around the items fails just as a missing item does.
    for (const char* Query : Queries) {
      EXPECT_EQ(DescribeSearchResult(FKept.Find(*GlobalDataBase, Query)),
                DescribeSearchResult(Fresh.Find(*GlobalDataBase, Query)))
          << "after " << Step << ", query " << Query;
    }
  }

  // The search kept across all steps; its Builds() count tells whether it read every row again or
  // followed the changes.
  TKCSearch FKept;
  // Writes made through FAccess are recorded in its history, which the Undo steps take back;
  // writes through GlobalDataBase bypass it.
  TKCUndoDataAccess FAccess{std::make_shared<TKCDataAccess>()};
};

// Each step changes the file, then every query is compared with a fresh search and the number of
// rebuilds it cost is checked.
TEST_F(TSearchUpdateTest, AnySequenceOfChangesFindsWhatAFreshIndexFinds) {
  std::string Error;
  TKTItem Zebra;
  Zebra.SortDescription = "Zebra crossing";
  Zebra.Notes = "quick brown stripes";
  Zebra.ItemType = itBug;
  TKTVersion Three;
  Three.VersionString = "3.0";
  Three.VersionName = "Giraffe";
  // A hundred IDs, filled by iota as 8, 9, ... 107: the IDs the bulk rows receive when they follow
  // the fixture's six items and the zebra item 7.
  TKTItemIDs Bulk(100);
  std::iota(Bulk.begin(), Bulk.end(), 8);
  TKTSoftware Ocean;
  Ocean.SoftwareName = "Ocean Charts";
  // Takes back the latest step in FAccess's history, and returns 0 so it fits a step's Change.
  const auto Undo = [this] {
    FAccess.History()->Undo();
    return 0;
  };
  // Reads the whole row first, so that UpdateItem, which writes every column, keeps the item's
  // product, version, type and status.
  const auto EditItem = [this](std::int32_t ID, const char* Description, const char* Notes) {
    TKTItem Item;
    FAccess.GetItems()->GetItem(ID, Item);
    Item.SortDescription = Description;
    Item.Notes = Notes;
    return FAccess.GetItems()->UpdateItem(ID, Item);
  };
  // Rebuilds defaults to false: such a step must leave Builds() unchanged, so the search has to
  // follow it row by row; a true step must cost exactly one rebuild.
  const struct {
    const char* Step;
    std::function<std::int32_t()> Change;
    // Whether the search must read every row again.
    bool Rebuilds = false;
  } Steps[] = {
      {"adding an item", [&] { return FAccess.GetItems()->InsertItem(3, 4, Zebra); }},
      {"adding a version", [&] { return FAccess.GetVersions()->InsertVersion(3, Three); }},
      {"adding a product", [&] { return FAccess.GetSoftwares()->InsertSoftware(Ocean); }},
      // More rows than are taken in one by one: the lists change in one pass.
      {"adding a hundred items in one statement",
       [&] {
         // The recursive CTE yields X from 1 to 100, so ItemType and Status cycle 0, 1, 2 and the
         // notes read "quick brown 7", "quick brown 14" and so on. It goes straight to
         // GlobalDataBase, not through FAccess.
         GlobalDataBase->ExecSQL(
             "WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X+1 FROM N WHERE X<100) "
             "INSERT INTO Items(SoftwareID,VersionID,SortDescription,Notes,ItemType,Status) "
             "SELECT 3,4,'Bulk crash '||X,'quick brown '||(X*7),X%3,X%3 FROM N");
         return 0;
       }},
      {"moving a hundred items", [&] { return MoveItems(3, Bulk, 5, Error); }},
      {"editing an item's texts", [&] { return EditItem(2, "Contour zebra", "crash twice"); }},
      {"editing an item back", [&] { return EditItem(2, "Contour lines", "draw more"); }},
      {"changing an item's type", [&] { return FAccess.GetItems()->SetItemType(1, itFixed); }},
      {"moving items",
       [&] {
         // Items 1 and 2 of product 1 go from version 1 to version 2.
         return MoveItems(1, {1, 2}, 2, Error);
       }},
      {"moving an item into a new version", [&] { return MoveItems(3, {5}, 5, Error); }},
      {"setting several items' status",
       [&] {
         return SetItemsStatus({3, 4, 6}, stFinished, Error);
       }},
      {"renaming a version",
       [&] {
         // Version 1 takes "3.0", the string version 5 already has, so "version:3.0" now matches
         // two versions.
         TKTVersion Version;
         FAccess.GetVersions()->GetVersion(1, Version);
         Version.VersionString = "3.0";
         Version.VersionName = "Tides again";
         return FAccess.GetVersions()->UpdateVersion(1, Version);
       }},
      {"renaming a product",
       [&] {
         TKTSoftware Software;
         FAccess.GetSoftwares()->GetSoftware(1, Software);
         Software.SoftwareName = "Ocean Charts";
         return FAccess.GetSoftwares()->UpdateSoftware(1, Software);
       }},
      {"deleting an item", [&] { return FAccess.GetItems()->DeleteItem(6); }},
      {"deleting several items",
       [&] {
         return DeleteItems({3, 4}, Error);
       }},
      {"deleting a version and its items", [&] { return FAccess.GetVersions()->DeleteVersion(4); }},
      {"a product's row deleted alone, leaving its versions and items",
       [&] {
         // Only the product row goes; its versions and items stay, so both searches must handle
         // items whose product is missing.
         GlobalDataBase->ExecSQL("DELETE FROM software WHERE ID=2");
         return 0;
       }},
      {"the product's row back",
       [&] {
         // Same ID and columns as the fixture, so the product's items are under their name again.
         GlobalDataBase->ExecSQL(
             "INSERT INTO software(ID,SoftwareName,Notes,Status,CreatedTime) VALUES"
             "(2,'Weather Maps','contours of pressure',0,0)");
         return 0;
       }},
      {"undoing the version's delete", Undo},
      {"deleting a product and all under it",
       [&] { return FAccess.GetSoftwares()->DeleteSoftware(1); }},
      {"undoing the product's delete", Undo},
      {"deleting a product with a hundred items",
       [&] { return FAccess.GetSoftwares()->DeleteSoftware(3); }},
      {"undoing that delete", Undo},
      {"a change rolled back",
       [&] {
         // Nothing reaches the file, and the step expects no rebuild.
         GlobalDataBase->ExecSQL("BEGIN");
         GlobalDataBase->ExecSQL("UPDATE Items SET SortDescription='Giraffe' WHERE ID=5");
         GlobalDataBase->ExecSQL("ROLLBACK");
         return 0;
       }},
      {"a search inside a transaction that is then rolled back",
       [&] {
         GlobalDataBase->ExecSQL("BEGIN");
         GlobalDataBase->ExecSQL("UPDATE Items SET SortDescription='Giraffe' WHERE ID=5");
         // On the same connection the uncommitted update is visible, so the kept search must find
         // it in exactly one item. After the rollback the step counts one rebuild in all.
         EXPECT_EQ(FKept.Find(*GlobalDataBase, "giraffe").Items.size(), 1u);
         GlobalDataBase->ExecSQL("ROLLBACK");
         return 0;
       },
       true},
      {"emptying the items table at once",
       [&] {
         // A single statement removing every item is marked as a rebuild, unlike the deletes
         // above.
         GlobalDataBase->ExecSQL("DELETE FROM Items");
         return 0;
       },
       true},
      {"more changed rows than are worth following",
       [&] {
         // 1100 rows against the 100 of the earlier bulk insert: this step is marked as a rebuild
         // where that one was not.
         GlobalDataBase->ExecSQL(
             "WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X+1 FROM N WHERE X<1100) "
             "INSERT INTO Items(SoftwareID,VersionID,SortDescription,Notes,ItemType,Status) "
             "SELECT 2,3,'Zebra herd '||X,'',0,0 FROM N");
         return 0;
       },
       true},
      {"the file opened again",
       [&] {
         // Closing and opening the file again, then changing it, must make the kept search read
         // every row once.
         CloseDataBase();
         OpenDataBase();
         GlobalDataBase->ExecSQL("UPDATE Items SET Notes='giraffe' WHERE SoftwareID=2");
         return 0;
       },
       true},
      {"another program's write",
       [&] {
         // Written with another connection on the same file, outside this program's writes, so the
         // step is marked as a rebuild.
         ExecOnFile(GetDataBaseFileName(), "UPDATE versions SET VersionName='Zebra' WHERE ID=3");
         return 0;
       },
       true},
  };
  // Checked once before any step, so that the steps begin from matching searches.
  ExpectSameAsFresh("the first build");
  for (const auto& Step : Steps) {
    const std::size_t Builds = FKept.Builds();
    // ASSERT stops at the first change that fails, with the message that the bulk calls left in
    // Error.
    ASSERT_EQ(Step.Change(), 0) << Step.Step << ": " << Error;
    ExpectSameAsFresh(Step.Step);
    EXPECT_EQ(FKept.Builds() - Builds, Step.Rebuilds ? 1u : 0u) << Step.Step;
  }
}

// A result keeps showing the rows it was found in while the index moves on.
TEST_F(TSearchUpdateTest, AResultKeepsItsRowsWhenTheIndexChanges) {
  // The description is taken before the changes, so the last check shows this result itself stayed
  // as it was found.
  const TKTSearchResult Before = FKept.Find(*GlobalDataBase, "crash");
  const std::string Shown = DescribeSearchResult(Before);
  ASSERT_EQ(FAccess.GetItems()->DeleteItem(5), 0);
  TKTItem Item;
  Item.SortDescription = "Another crash";
  ASSERT_EQ(FAccess.GetItems()->InsertItem(1, 1, Item), 0);
  // Item 5 ("Depth crash") is gone and a new crash item has come, so a new search must differ;
  // otherwise the last check would prove nothing.
  EXPECT_NE(DescribeSearchResult(FKept.Find(*GlobalDataBase, "crash")), Shown);
  EXPECT_EQ(DescribeSearchResult(Before), Shown);
}

}  // namespace
