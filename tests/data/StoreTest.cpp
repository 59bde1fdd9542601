// The store as the one doorway: a change of several items made through it is one step of the
// history, whoever makes it, and one undo takes the whole change back; on the database file
// and on a server alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TestSupport.h"
#include "data/DataBaseAddress.h"
#include "data/Store.h"
#include "data/postgres/PgConnection.h"
#include "support/PgFixture.h"

namespace {

class StoreTest : public TKBothStoresOn<TDataBaseTest> {
 protected:
  void SetUp() override {
    TKBothStoresOn<TDataBaseTest>::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    CreateDataBase(GetDataBaseFileName());
  }
  void TearDown() override {
    DataStore().CloseConnection();
    DataStore().ReleaseDataAccess();
    TDataBaseTest::TearDown();
  }

  // Opened as the window (KeepHistory) or the command line opens it, with two versions of
  // one product and a version of another: items 1, 2 and 4 of version 1, item 3 elsewhere.
  // Written past the store, so that the history starts empty.
  void Open(bool KeepHistory) {
    DataStore().Open();
    DataStore().StartDataAccess(KeepHistory);
    if (OnServer()) DataStore().UseDataBase(TKTDataBaseAddress::Parse(Uri()));
    GlobalDataBase->ExecSQL(
        "INSERT INTO software(ID,SoftwareName,Notes,CreatedTime,Status) VALUES"
        "(1,'one','',0,0),(2,'two','',0,0)");
    GlobalDataBase->ExecSQL(
        "INSERT INTO versions(ID,SoftwareID,VersionString,VersionName,Status) VALUES"
        "(1,1,'1.0','',0),(2,1,'2.0','',0),(3,2,'1.0','',0)");
    GlobalDataBase->ExecSQL(
        "INSERT INTO Items(ID,SoftwareID,VersionID,SortDescription,Notes,ItemType,Status,"
        "CreatedTime) VALUES(1,1,1,'a','',0,0,0),(2,1,1,'b','',1,1,0),"
        "(3,2,3,'other product','',1,0,0),(4,1,1,'c','',1,2,0)");
  }

  // Every item's columns, in ID order, read through the store's own connection.
  static std::string Items() {
    std::string Text;
    const auto Rows = GlobalDataBase->GetTable(
        "SELECT ID,SoftwareID,VersionID,SortDescription,Notes,ItemType,Status,CreatedTime "
        "FROM Items ORDER BY ID");
    for (; !Rows->Eof(); Rows->Next()) {
      for (int Column = 0; Column < Rows->ColumnCount(); ++Column)
        Text += Rows->FieldAsString(Column) + "|";
      Text += "\n";
    }
    return Text;
  }
  static std::int64_t Count(const std::string& SQL) {
    return std::stoll(GlobalDataBase->GetTableString(SQL));
  }
};

struct TBulkCase {
  const char* Change;
  std::function<std::int32_t(std::string&)> Make;
};

TEST_P(StoreTest, ABulkChangeIsOneStepThatOneUndoTakesBack) {
  Open(true);
  const TBulkCase Cases[] = {
      {"Move 3 items",
       [](std::string& E) {
         return DataStore().MoveItems(1, {1, 2, 4}, 2, E);
       }},
      {"Set type of 2 items",
       [](std::string& E) {
         return DataStore().SetItemsType({1, 4}, itFixed, E);
       }},
      {"Set status of 3 items",
       [](std::string& E) {
         return DataStore().SetItemsStatus({1, 2, 4}, stFinished, E);
       }},
      {"Delete 3 items",
       [](std::string& E) {
         return DataStore().DeleteItems({1, 2, 4}, E);
       }},
      {"Delete 1 item", [](std::string& E) { return DataStore().DeleteItems({3}, E); }},
  };
  for (const TBulkCase& Case : Cases) {
    SCOPED_TRACE(Case.Change);
    TKCUndoHistory* History = DataStore().History();
    ASSERT_NE(History, nullptr);
    const std::string Before = Items();
    std::string Error;
    ASSERT_EQ(0, Case.Make(Error)) << Error;
    const std::string After = Items();
    ASSERT_NE(After, Before);
    ASSERT_NE(History->NextUndo(), nullptr);
    EXPECT_EQ(ChangeText(History->NextUndo()->Name), Case.Change);

    History->Undo();
    EXPECT_EQ(Items(), Before);
    // The whole change was the one step.
    EXPECT_FALSE(History->CanUndo());
    History->Redo();
    EXPECT_EQ(Items(), After);
    History->Undo();
  }
}

TEST_P(StoreTest, AFailedBulkChangeChangesNothingAndKeepsNoStep) {
  Open(true);
  const std::string Before = Items();
  std::string Error;
  // Version 3 is another product's.
  EXPECT_NE(0, DataStore().MoveItems(1, {1, 2}, 3, Error));
  EXPECT_FALSE(Error.empty());
  EXPECT_EQ(Items(), Before);
  EXPECT_FALSE(DataStore().History()->CanUndo());
}

TEST_P(StoreTest, WithoutAHistoryABulkChangeIsMadeAndNothingIsKept) {
  Open(false);
  std::string Error;
  ASSERT_EQ(0, DataStore().SetItemsStatus({1, 2}, stFinished, Error)) << Error;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Items WHERE Status=2"), 3);
  EXPECT_EQ(DataStore().History(), nullptr);
}

TEST_P(StoreTest, ClosedTheStoreRefusesWithAMessage) {
  Open(true);
  DataStore().CloseConnection();
  EXPECT_FALSE(DataStore().IsOpen());
  std::string Error;
  EXPECT_THROW(DataStore().DeleteItems({1}, Error), std::runtime_error);
  EXPECT_THROW(DataStore().Search("a"), std::runtime_error);
  const std::string Count = "SELECT COUNT(*) FROM Items";
  EXPECT_EQ(OnServer() ? std::stoll(TPgConnection(Uri()).GetTableString(Count)) : QueryInt(Count),
            4);
}

INSTANTIATE_TEST_SUITE_P(Both, StoreTest, ::testing::Values(TKStoreKind::File, TKStoreKind::Server),
                         StoreKindName);

}  // namespace
