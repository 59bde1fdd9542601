// The store on a server: a personal database moved there with a backup and a restore gives the
// same report, release notes, JSON and search results as the file did, and comes back out as
// an ordinary database file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "data/DataBaseAddress.h"
#include "data/Store.h"
#include "data/db/Transaction.h"
#include "data/postgres/PgConnection.h"
#include "data/safety/CopyContent.h"
#include "support/PgFixture.h"
#include "support/SQLiteQuery.h"

namespace {

class TPgStoreTest : public TKPgTestOn<TDataBaseTest> {
 protected:
  void TearDown() override {
    DataStore().CloseConnection();
    DataStore().ReleaseDataAccess();
    TKPgTestOn<TDataBaseTest>::TearDown();
  }

  // What the pages and jobs show of product 1, apart from the report's own date.
  static std::string Outputs(const std::string& ReportFile) {
    DataStore().ExportReport(1, ReportFile, true);
    std::ifstream Report(ReportFile);
    std::stringstream Text;
    Text << Report.rdbuf();
    std::string All = Text.str() + "\n--\n" + DataStore().ReleaseNotes(1, true) + "\n--\n" +
                      DataStore().SoftwareJson(1) + "\n--\n";
    for (const char* Query : {"tide", "\"night colours\"", "depth -chart", "é"}) {
      const TKTSearchResult Found = DataStore().Search(Query);
      All += std::string(Query) + ":";
      for (const TKTSearchItem& Item : Found.Items) All += " " + std::to_string(Item.Item.ID);
      All += "\n";
    }
    return All;
  }
};

TEST_F(TPgStoreTest, APersonalDataBaseMovedToAServerShowsTheSameAndComesBackOut) {
  const std::filesystem::path Folder = FTemp.Path();
  CreateDataBase(GetDataBaseFileName());
  DataStore().Open();
  DataStore().StartDataAccess(false);
  GlobalDataBase->ExecSQL(
      "INSERT INTO software(ID,SoftwareName,Notes,CreatedTime,Status) VALUES"
      "(1,'Chart plotter','for the boat',45000.5,0),(2,'Other','',45000.5,0)");
  GlobalDataBase->ExecSQL(
      "INSERT INTO versions(ID,SoftwareID,VersionNumber,VersionString,VersionName,Status,"
      "StartTime,EndTime) VALUES(1,1,1,'1.0','First light',1,45000.5,45001.25),"
      "(2,1,2,'2.0','Later',0,45002.0,NULL),(3,2,1,'1.0','',0,NULL,NULL)");
  GlobalDataBase->ExecSQL(
      "INSERT INTO Items(ID,SoftwareID,VersionID,SortDescription,Notes,ItemType,Status,"
      "CreatedTime) VALUES(1,1,1,'Tide tables','from the harbour office',0,0,45000.5),"
      "(2,1,1,'Depth contours','deeper than ''50'' m',1,1,45000.75),"
      "(3,1,2,'Night colours','red, dimmed; café',2,2,45001.0),"
      "(4,2,3,'chart tide depth','',1,0,45001.5)");
  const std::string OnFile = Outputs((Folder / "file.html").string());
  const std::string Mine = (Folder / "mine.db").string();
  DataStore().BackUp(Mine, false);

  DataStore().UseDataBase(TKTDataBaseAddress::Parse(Uri()));
  EXPECT_EQ(DataStore().FileName(), Uri());
  std::vector<std::string> LeftOut;
  const std::string Saved = DataStore().Restore(Mine, &LeftOut);
  EXPECT_TRUE(LeftOut.empty());
  // The server was empty: the way back is an empty database file of the backups folder.
  EXPECT_EQ(CountRows(Saved, "software"), 0) << Saved;
  EXPECT_EQ(Outputs((Folder / "server.html").string()), OnFile);

  // Back out as an ordinary file, row for row the one moved in.
  const std::string Back = (Folder / "back.db").string();
  DataStore().BackUp(Back, false);
  for (const char* Table : ContentTables) EXPECT_EQ(DumpRows(Back, Table), DumpRows(Mine, Table));
  // And the server's IDs go on after the restored ones.
  TKTSoftware Added;
  Added.SoftwareName = "Added on the server";
  DataStore().Softwares()->InsertSoftware(Added);
  EXPECT_EQ(GlobalDataBase->LastInsertID(), 3);
}

// Two people save the same row: the one who read it before the other's save is refused, in
// words, and the other's save stays.
TEST_F(TPgStoreTest, TheSecondSaveOfARowChangedMeanwhileIsRefusedNotWrittenOver) {
  TPgConnection First(Uri());
  TPgConnection Second(Uri());
  First.ExecSQL(
      "INSERT INTO software(ID,SoftwareName,Notes,CreatedTime,Status) VALUES"
      "(1,'as read','',0,0)");
  TKDbTransaction Mine(First);
  EXPECT_EQ(First.GetTableString("SELECT SoftwareName FROM software WHERE ID=1"), "as read");
  Second.ExecSQL("UPDATE software SET SoftwareName='theirs' WHERE ID=1");
  try {
    First.ExecSQL("UPDATE software SET SoftwareName='mine' WHERE ID=1");
    ADD_FAILURE() << "the second save wrote over the first";
  } catch (const EKDbException& Error) {
    EXPECT_THAT(Error.what(), ::testing::HasSubstr("Someone else changed the same rows"));
  }
  EXPECT_EQ(Second.GetTableString("SELECT SoftwareName FROM software WHERE ID=1"), "theirs");
}

}  // namespace
