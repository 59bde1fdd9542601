/*
 * Checks the version repository against each store the parameterized fixture supplies, registered
 * by the macro at the end. Inserts must keep every field and stay tied to their product. Updates
 * must go by the ID argument, and deletes must leave items behind. Reads of a missing row must
 * blank the output, and export must need a stream.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

class VersionRecordsTest : public TRepositoryOnBothTest {};

TEST_P(VersionRecordsTest, VersionsBelongToTheirProductAndKeepEveryField) {
  AddProducts(2);
  EXPECT_EQ(Versions().InsertVersion(1, MakeVersion("1.0", 9)), 0);
  EXPECT_EQ(Versions().InsertVersion(2, MakeVersion("other")), 0);
  EXPECT_EQ(Versions().InsertVersion(1, MakeVersion("1.1; 'q' \"qq\"")), 0);
  EXPECT_EQ(Versions().LastErrorMessage(), "");
  // List starts with one entry and ends with three, so GetVersionList appends: index 0 is the kept
  // entry, and product 1's versions 1 and 3 follow.
  TKTVersions List{MakeVersion("kept")};
  EXPECT_EQ(Versions().GetVersionList(1, List), 0);
  ASSERT_EQ(List.size(), 3u);
  EXPECT_EQ(List[1].ID, 1);
  EXPECT_EQ(List[1].VersionNumber, 7);
  EXPECT_EQ(List[1].VersionString, "1.0");
  EXPECT_EQ(List[1].VersionName, "Name 1.0");
  EXPECT_EQ(List[1].Status, stFinished);
  EXPECT_EQ(List[1].StartTime, 45000.25);
  EXPECT_EQ(List[1].EndTime, 45010.75);
  EXPECT_EQ(List[2].ID, 3);
  EXPECT_EQ(List[2].VersionString, "1.1; 'q' \"qq\"");
  EXPECT_EQ(Versions().GetVersionName(1, 3), "Name 1.1; 'q' \"qq\"");
  EXPECT_EQ(Versions().GetVersionName(1, 2), "");  // version 2 belongs to product 2
}

TEST_P(VersionRecordsTest, VersionUpdateUsesTheIDArgumentAndKeepsTheProduct) {
  AddProducts(6);
  for (int Count = 0; Count < 4; ++Count) Versions().InsertVersion(6, MakeVersion("v"));
  TKTVersion Changed = MakeVersion("4.0", 9);
  Changed.VersionNumber = -3;
  Changed.Status = stWaiting;
  Changed.EndTime = 0.0;
  // The row is chosen by the argument 4 and not by any ID inside Changed; Row.ID reads back as 4.
  EXPECT_EQ(Versions().UpdateVersion(4, Changed), 0);
  TKTVersion Row;
  Versions().GetVersion(4, Row);
  EXPECT_EQ(Row.ID, 4);
  EXPECT_EQ(Row.VersionNumber, -3);
  EXPECT_EQ(Row.VersionString, "4.0");
  EXPECT_EQ(Row.Status, stWaiting);
  EXPECT_EQ(Row.EndTime, 0.0);
  // UpdateVersion takes no product, so the SoftwareID written at insert must survive the update.
  EXPECT_EQ(QueryInt("SELECT SoftwareID FROM versions WHERE ID = 4"), 6);
  // The neighbouring row 3 must still hold its inserted string.
  Versions().GetVersion(3, Row);
  EXPECT_EQ(Row.VersionString, "v");
}

TEST_P(VersionRecordsTest, VersionDeleteLeavesItsItemsAndMissingReadsAreEmpty) {
  AddProducts(1);
  Versions().InsertVersion(1, MakeVersion("1.0"));
  Items().InsertItem(1, 1, MakeItem("orphan", itNeed));
  EXPECT_EQ(Versions().DeleteVersion(1), 0);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM versions"), 0);
  // The item that pointed at version 1 remains, so deleting a version does not cascade to Items.
  EXPECT_EQ(QueryInt("SELECT count(*) FROM Items"), 1);
  // Row is pre-filled with stale values so the checks below prove GetVersion resets every field
  // for a missing ID rather than leaving them.
  TKTVersion Row = MakeVersion("stale", 5);
  Versions().GetVersion(1, Row);
  EXPECT_EQ(Row.ID, 0);
  EXPECT_EQ(Row.VersionNumber, 0);
  EXPECT_EQ(Row.VersionString, "");
  EXPECT_EQ(Row.StartTime, 0.0);
  EXPECT_EQ(Row.Status, stWaiting);
  EXPECT_EQ(Versions().GetVersionName(1, 1), "");
}

TEST_P(VersionRecordsTest, ExportVersionsNeedsAStreamAndWritesNothingForNoVersions) {
  EXPECT_EQ(Versions().ExportVersions(1, nullptr), erNoStream);
  TKCReportStream Stream;
  // No products were added, so there is nothing to write: the call still reports erDone and the
  // stream stays empty.
  EXPECT_EQ(Versions().ExportVersions(1, &Stream), erDone);
  EXPECT_EQ(Stream.Bytes(), "");
}

ORDWELL_ON_BOTH_STORES(VersionRecordsTest);

}  // namespace
