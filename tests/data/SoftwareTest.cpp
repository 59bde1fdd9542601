/*
 * Tests the product repository on the database file and on a server: insert, list, update, delete,
 * reads of IDs that are not there, and a status beyond the enumeration. Each case starts on a new
 * database from TRepositoryOnBothTest, and some checks read back with a connection of their own.
 * The delete question's wording is checked on its own with a table of counts.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/records/DeleteImpact.h"

namespace {

// Adds nothing of its own; the parameter picks the file or the server.
class SoftwareRecordsTest : public TRepositoryOnBothTest {};

// The first product is given ID 7 yet lists as 1, and the second's name full of quotes and a
// comment marker comes back unchanged. The list starts with one entry, so the new rows are at 1
// and 2.
TEST_P(SoftwareRecordsTest, SoftwareInsertIgnoresTheRecordIDAndListsInIDOrder) {
  EXPECT_EQ(Softwares().InsertSoftware(MakeSoftware("Alpha", 7)), 0);
  EXPECT_EQ(Softwares().InsertSoftware(MakeSoftware("Beta; \"quoted\" 'name' --")), 0);
  TKTSoftwares List{MakeSoftware("already there", 99)};
  EXPECT_EQ(Softwares().GetSoftwareList(List), 0);
  ASSERT_EQ(List.size(), 3u);  // appended to what the array held
  EXPECT_EQ(List[1].ID, 1);
  EXPECT_EQ(List[1].SoftwareName, "Alpha");
  EXPECT_EQ(List[1].Notes, "Notes of Alpha");
  EXPECT_EQ(List[1].CreatedTime, 45000.5);
  EXPECT_EQ(List[1].Status, stProcessing);
  EXPECT_EQ(List[2].ID, 2);
  EXPECT_EQ(List[2].SoftwareName, "Beta; \"quoted\" 'name' --");
}

// Five inserts give IDs 1 to 5. The record says ID 5 but the argument says 3: row 3 changes and
// row 5 keeps "Five".
TEST_P(SoftwareRecordsTest, SoftwareUpdateUsesTheIDArgumentAndOverwritesAllColumns) {
  for (const char* Name : {"One", "Two", "Three", "Four", "Five"}) {
    Softwares().InsertSoftware(MakeSoftware(Name));
  }
  TKTSoftware Changed = MakeSoftware("Renamed", 5);
  Changed.CreatedTime = 1.5;
  Changed.Status = stFinished;
  EXPECT_EQ(Softwares().UpdateSoftware(3, Changed), 0);
  TKTSoftware Row;
  Softwares().GetSoftware(3, Row);
  EXPECT_EQ(Row.ID, 3);
  EXPECT_EQ(Row.SoftwareName, "Renamed");
  EXPECT_EQ(Row.CreatedTime, 1.5);
  EXPECT_EQ(Row.Status, stFinished);
  EXPECT_EQ(Softwares().GetSoftwareName(5), "Five");
  EXPECT_EQ(Softwares().UpdateSoftware(42, Changed), 0);  // no such row: nothing, no error
  EXPECT_EQ(QueryInt("SELECT count(*) FROM software WHERE SoftwareName = 'Renamed'"), 1);
}

// The versions and items of the deleted product stay, and the next insert gets ID 2, not the freed
// 1.
TEST_P(SoftwareRecordsTest, SoftwareDeleteLeavesVersionsAndItemsAndIDsAreNotReused) {
  Softwares().InsertSoftware(MakeSoftware("Gone"));
  Versions().InsertVersion(1, MakeVersion("1.0"));
  Items().InsertItem(1, 1, MakeItem("stays", itBug));
  EXPECT_EQ(Softwares().DeleteSoftware(1), 0);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM software"), 0);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM versions"), 1);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM Items"), 1);
  Softwares().InsertSoftware(MakeSoftware("New"));
  TKTSoftwares List;
  Softwares().GetSoftwareList(List);
  ASSERT_EQ(List.size(), 1u);
  EXPECT_EQ(List[0].ID, 2);
}

TEST_P(SoftwareRecordsTest, SoftwareReadsOfMissingIDsAreEmpty) {
  TKTSoftwares List;
  EXPECT_EQ(Softwares().GetSoftwareList(List), 0);
  EXPECT_TRUE(List.empty());
  // Filled with stale values first, so the checks show that a read of a missing ID clears every
  // field.
  TKTSoftware Row = MakeSoftware("stale", 12);
  Softwares().GetSoftware(12, Row);
  EXPECT_EQ(Row.ID, 0);
  EXPECT_EQ(Row.SoftwareName, "");
  EXPECT_EQ(Row.Notes, "");
  EXPECT_EQ(Row.CreatedTime, 0.0);
  EXPECT_EQ(Row.Status, stWaiting);
  EXPECT_EQ(Softwares().GetSoftwareName(12), "");
}

TEST_P(SoftwareRecordsTest, OrdinalsOutsideTheEnumerationKeepTheirLowByte) {
  Softwares().InsertSoftware(MakeSoftware("Damaged"));
  // The statement has no WHERE; the table holds the one row, which keeps ID 1.
  GlobalDataBase->ExecSQL("UPDATE software SET Status = 300, ID = 1");
  TKTSoftware Row;
  Softwares().GetSoftware(1, Row);
  // 300 % 256 is 44: the low byte is kept, and it has no caption.
  EXPECT_EQ(static_cast<int>(Row.Status), 300 % 256);
  EXPECT_EQ(StatusCaption(Row.Status), "");
}

// The words a delete question adds, as a string and written after a prefix onto what is
// there; nothing at all, prefix included, when there is nothing to say.
TEST(DeleteImpactTest, CountsInWords) {
  // Zero and negative counts say nothing; one takes the singular, and the largest int32 is written
  // out in full.
  const struct {
    std::int32_t Versions, Items;
    const char* Text;
  } Cases[] = {{0, 0, ""},
               {-1, 0, ""},
               {1, 0, "It has 1 version."},
               {0, 1, "It has 1 item."},
               {6, 120, "It has 6 versions and 120 items."},
               {0, 2147483647, "It has 2147483647 items."}};
  for (const auto& Case : Cases) {
    EXPECT_EQ(DeleteImpactText(Case.Versions, Case.Items), Case.Text);
    std::string Written = "x";
    AppendDeleteImpact(Written, "|", Case.Versions, Case.Items);
    // With text, the prefix "|" comes before it; without, Written stays "x".
    EXPECT_EQ(Written, *Case.Text ? std::string("x|") + Case.Text : "x");
  }
}

// Instantiates the parameterised suite on both stores, which the TEST_P cases above need.
ORDWELL_ON_BOTH_STORES(SoftwareRecordsTest);

}  // namespace
