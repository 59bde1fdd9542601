// A database filled over time: the versions and items of three products interleaved, item
// groups mixed within each version, and texts that need escaping or are not UTF-8. The
// lists must come out in the same order whether SQLite finds their rows through the indexes
// or by reading the whole table, and the report must stay byte for byte what it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <clocale>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/records/ItemRows.h"
#include "data/records/Progress.h"
#include "support/Faults.h"
#include "support/ForeignWrite.h"

namespace {

constexpr int Products = 3;
constexpr int VersionCount = 9;
constexpr int ItemCount = 150;

const char* const Texts[] = {"plain words",
                             "a & b <i>c</i> \"d\" 'e'",
                             "Gr\xC3\xB6\xC3\x9F"
                             "e caf\xC3\xA9",
                             "bad \xFF\xFE bytes",
                             "",
                             "ends with <",
                             "line\nbreak\r\nand\ttab"};
constexpr int TextCount = sizeof(Texts) / sizeof(Texts[0]);
// EndTime values: ordinary, the zero date, and one outside the calendar.
const double EndTimes[] = {45000.75, 0.0, 1e20, 44123.5};

const char* const DropIndexes =
    "DROP INDEX ItemsOfVersion; DROP INDEX VersionsOfSoftware; DROP INDEX ItemRowsOfVersion;";

class TInterleavedTest : public TRepositoryTest {
 protected:
  void SetUp() override {
    TRepositoryTest::SetUp();
    std::setlocale(LC_TIME, "C");
    Fill(*GlobalDataBase);
  }

  // Versions go round the products; each item picks a version by a fixed pseudo-random walk,
  // so every version's items lie scattered over the table in ID order, their types mixed.
  static void Fill(IKDbConnection& DB) {
    TKDbTransaction Transaction(DB);
    for (int Product = 1; Product <= Products; ++Product) {
      DB.AddParamText(":N", std::string("Product ") + Texts[Product % TextCount]);
      DB.AddParamText(":O", Texts[(Product + 1) % TextCount]);
      DB.ExecSQL("INSERT INTO software(SoftwareName,CreatedTime,Status,Notes) VALUES(:N,1,0,:O)");
    }
    for (int Version = 0; Version < VersionCount; ++Version) {
      DB.AddParamInt(":S", Version % Products + 1);
      DB.AddParamText(":VS", "1." + std::to_string(Version));
      DB.AddParamText(":VN", Texts[Version % TextCount]);
      DB.AddParamFloat(":E", EndTimes[Version % 4]);
      DB.ExecSQL(
          "INSERT INTO versions(SoftwareID,VersionNumber,VersionString,VersionName,Status,"
          "StartTime,EndTime) VALUES(:S,1,:VS,:VN,0,44000,:E)");
    }
    unsigned Walk = 7;
    for (int Item = 0; Item < ItemCount; ++Item) {
      Walk = Walk * 1103515245u + 12345u;
      const int Version = static_cast<int>((Walk >> 8) % VersionCount);
      DB.AddParamInt(":S", Version % Products + 1);
      DB.AddParamInt(":V", Version + 1);
      DB.AddParamText(":D", std::to_string(Item) + " " + Texts[Item % TextCount]);
      DB.AddParamText(":N", Texts[(Item / 3) % TextCount]);
      DB.AddParamInt(":T", (Walk >> 16) % 3);
      DB.ExecSQL(
          "INSERT INTO Items(SoftwareID,VersionID,SortDescription,Notes,ItemType,Status,"
          "CreatedTime) VALUES(:S,:V,:D,:N,:T,0,45000)");
    }
    // Rows another program wrote: NULL texts, types that are no group's or not integers, and
    // an item of a version of another product.
    DB.ExecSQL("UPDATE Items SET Notes=NULL WHERE ID % 11 = 0");
    DB.ExecSQL(
        "UPDATE Items SET ItemType=CASE ID % 4 WHEN 0 THEN 7 WHEN 1 THEN '1x' "
        "WHEN 2 THEN 2.5 ELSE NULL END WHERE ID % 13 = 0");
    DB.ExecSQL(
        "INSERT INTO Items(SoftwareID,VersionID,SortDescription,ItemType) VALUES(1,2,'stray',1)");
    Transaction.Commit();
  }

  // Every list the repositories give, in the order they give it, as one text.
  std::string Lists() {
    std::string Out;
    TKTSoftwares SoftwareList;
    Softwares().GetSoftwareList(SoftwareList);
    for (const TKTSoftware& Software : SoftwareList) Out += "S" + std::to_string(Software.ID);
    for (int Product = 0; Product <= Products; ++Product) {
      TKTVersions VersionList;
      Versions().GetVersionList(Product, VersionList);
      Out += "\n" + std::to_string(Product) + ":";
      for (const TKTVersion& Version : VersionList) Out += " V" + std::to_string(Version.ID);
      for (const auto& [Version, Counts] : GetVersionCounts(Product))
        Out += " C" + std::to_string(Version) + "=" + std::to_string(Counts.All);
      for (int Version = 1; Version <= VersionCount; ++Version) {
        for (TKTItemType Type : {itAll, itNeed, itBug, itFixed}) {
          TKTItems ItemList;
          Items().GetItemList(Product, Version, Type, ItemList);
          Out += "\n  " + std::to_string(Version) + "/" + std::to_string(Type) + ":";
          for (const TKTItem& Item : ItemList) Out += " " + std::to_string(Item.ID);
        }
      }
    }
    return Out;
  }

  std::string Report(std::int32_t SoftwareID, const std::string& Name) {
    const auto Target = FTemp.Path() / Name;
    EXPECT_EQ(Softwares().ExportSoftware(SoftwareID, Target.string()), erDone);
    std::string Text = ReadFile(Target);
    // The export time is the one part that differs between two reports.
    const std::string Lead = "Generated by Ordwell at time: ";
    const std::size_t Start = Text.rfind(Lead) + Lead.size();
    return Text.replace(Start, Text.find("</div>", Start) - Start, "{#Time#}");
  }

  std::string Plan(const std::string& SQL) {
    std::string Out;
    auto Table = GlobalDataBase->GetTable("EXPLAIN QUERY PLAN " + SQL);
    for (; !Table->Eof(); Table->Next()) Out += Table->FieldAsString(3) + ";";
    return Out;
  }
};

TEST_F(TInterleavedTest, ListsAndReportKeepTheirOrderWithoutTheIndexes) {
  // The lists really are read through the indexes here, a version's items (and so the
  // report) from the index alone, never from the table's pages.
  for (TKTItemType Type : {itAll, itFixed}) {
    EXPECT_EQ(Plan(ItemListStatement(1, 4, Type)),
              "SEARCH Items USING COVERING INDEX ItemRowsOfVersion (SoftwareID=? AND "
              "VersionID=?);");
  }
  EXPECT_NE(Plan("SELECT * FROM Versions WHERE SoftwareID=2").find("USING INDEX"),
            std::string::npos);
  const std::string Indexed = Lists();
  const std::string IndexedReports = Report(1, "a1.html") + Report(2, "a2.html");

  const std::string Copy = (FTemp.Path() / "without-indexes.db").string();
  std::filesystem::copy_file(GetDataBaseFileName(), Copy);
  ExecOnFile(Copy, DropIndexes);
  GlobalDataBase = std::make_unique<TSQLiteDatabase>(Copy);
  EXPECT_EQ(Plan("SELECT * FROM Items WHERE SoftwareID=1 and VersionID=4").find("INDEX"),
            std::string::npos);
  EXPECT_EQ(Lists(), Indexed);
  EXPECT_EQ(Report(1, "b1.html") + Report(2, "b2.html"), IndexedReports);
}

// The report of this database as it was written before the report's writer was made to
// append into one buffer: every byte the same.
TEST_F(TInterleavedTest, ReportMatchesTheGoldenFile) {
  EXPECT_EQ(Report(1, "report.html"),
            ReadFile(std::string(ORDWELL_TEST_DATA_DIR) + "/interleaved-report.html"));
}

TEST_F(TDataBaseTest, AFileWithoutIndexesGetsThemWhenOpened) {
  CreateDataBase(GetDataBaseFileName());
  ExecOnFile(GetDataBaseFileName(), DropIndexes);
  const std::string IndexCount = "SELECT count(*) FROM sqlite_master WHERE type='index'";
  ASSERT_EQ(QueryInt(IndexCount), 0);
  OpenDataBase();
  EXPECT_EQ(QueryInt(IndexCount), 3);
}

// A file the system will not let us change opens (read-only) without the indexes, and its
// lists and report still work.
TEST_F(TDataBaseTest, AReadOnlyFileOpensAndListsWithoutIndexes) {
  CreateDataBase(GetDataBaseFileName());
  ExecOnFile(
      GetDataBaseFileName(),
      std::string(DropIndexes) +
          "INSERT INTO software(SoftwareName) VALUES('P');"
          "INSERT INTO versions(SoftwareID,VersionString) VALUES(1,'1.0');"
          "INSERT INTO Items(SoftwareID,VersionID,SortDescription) VALUES(1,1,'x'),(1,1,'y')");
  const std::string Before = ReadFile(GetDataBaseFileName());
  const TImmutable ReadOnly(GetDataBaseFileName());
  if (!ReadOnly.Active()) GTEST_SKIP() << "the file system has no immutable attribute";
  OpenDataBase();
  EXPECT_EQ(sqlite3_db_readonly(FileDataBase().Handle(), "main"), 1);
  TKCDataAccess Access;
  TKTItems List;
  EXPECT_EQ(Access.GetItems()->GetItemList(1, 1, itAll, List), 0);
  ASSERT_EQ(List.size(), 2u);
  EXPECT_EQ(List[1].SortDescription, "y");
  TKTVersions VersionList;
  Access.GetVersions()->GetVersionList(1, VersionList);
  EXPECT_EQ(VersionList.size(), 1u);
  const std::string Report = (FTemp.Path() / "report.html").string();
  EXPECT_EQ(Access.GetSoftwares()->ExportSoftware(1, Report), erDone);
  EXPECT_NE(ReadFile(Report).find("<div class=\"ItemShortDesc\">y"), std::string::npos);
  CloseDataBase();
  EXPECT_EQ(ReadFile(GetDataBaseFileName()), Before);
}

}  // namespace
