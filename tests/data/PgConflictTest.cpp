// Two people on one server change the same row: the later save, undo step or change of
// several items is refused in the words the window uses for it, and never writes over the
// other's change.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "data/DataBaseAddress.h"
#include "data/Store.h"
#include "data/postgres/PgConnection.h"
#include "data/undo/RowCheck.h"
#include "support/PgFixture.h"

namespace {

class TPgConflictTest : public TKPgTestOn<TDataBaseTest> {
 protected:
  void SetUp() override {
    TKPgTestOn<TDataBaseTest>::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    CreateDataBase(GetDataBaseFileName());
    DataStore().Open();
    DataStore().StartDataAccess(true);
    DataStore().UseDataBase(TKTDataBaseAddress::Parse(Uri()));
    GlobalDataBase->ExecSQL(
        "INSERT INTO software(ID,SoftwareName,Notes,CreatedTime,Status) VALUES"
        "(1,'Chart plotter','',45000.5,0)");
    GlobalDataBase->ExecSQL(
        "INSERT INTO versions(ID,SoftwareID,VersionNumber,VersionString,VersionName,Status) "
        "VALUES(1,1,1,'1.0','',0),(2,1,2,'2.0','',0)");
    GlobalDataBase->ExecSQL(
        "INSERT INTO Items(ID,SoftwareID,VersionID,SortDescription,Notes,ItemType,Status,"
        "CreatedTime) VALUES(1,1,1,'Tide tables','',0,0,45000.5),"
        "(2,1,1,'Depth contours','',1,0,45000.5)");
  }
  void TearDown() override {
    DataStore().CloseConnection();
    DataStore().ReleaseDataAccess();
    TKPgTestOn<TDataBaseTest>::TearDown();
  }

  // The edit dialog's OK on item 1, as read into Item with the image Seen; the text the dialog
  // shows when it is refused, empty when saved.
  static std::string Save(const TKTRowImage& Seen, const TKTItem& Item, std::int32_t& Code) {
    const TKTRowKey Key{"Items", 1};
    const TKTGuardedWrite Result = DataStore().WriteIfUnchanged(
        Key, Seen, [&] { return DataStore().Items()->UpdateItem(1, Item); });
    Code = Result.Code;
    if (Result.Drift == TKTRowDrift::None) {
      if (Result.Code == 0) return "";
      // As the dialog says it: the write's own failure is kept by its repository.
      return Result.Error.empty() ? DataStore().Items()->LastErrorMessage() : Result.Error;
    }
    return RowDriftText(Key, Result.Drift, Seen, Result.Now, Result.By, "you opened it");
  }
  static TKTRowImage Read(TKTItem& Item) {
    return DataStore().ReadRowWith({"Items", 1}, [&] { DataStore().Items()->GetItem(1, Item); });
  }
};

TEST_F(TPgConflictTest, ASaveOfARowSomeoneElseChangedIsRefusedInTheDialogsWords) {
  TKTItem Item;
  const TKTRowImage Seen = Read(Item);
  TPgConnection Other(Uri());
  Other.ExecSQL("UPDATE Items SET Notes='theirs' WHERE ID=1");
  Item.Notes = "mine";
  std::int32_t Code = 0;
  EXPECT_EQ(Save(Seen, Item, Code),
            "Item 1 'Tide tables' was changed by someone else since you opened it");
  EXPECT_EQ(Other.GetTableString("SELECT Notes FROM Items WHERE ID=1"), "theirs");
}

// The other's commit lands between the check and the write as often as it can: a second
// connection appends to the description in a loop while the dialog saves the notes. Each save
// either goes through or is refused with the dialog's text, and no append is ever lost.
TEST_F(TPgConflictTest, ACommitBetweenTheCheckAndTheWriteIsRefusedInTheSameWords) {
  constexpr int Appends = 400;
  constexpr int Stretch = 100;
  std::atomic<bool> Started = false;
  std::atomic<int> Written = 0;
  std::atomic<int> Attempts = 0;
  std::atomic<bool> Finished = false;
  std::atomic<bool> GaveUp = false;
  std::thread Writer([&, Address = Uri()] {
    TPgConnection Other(Address);
    Started = true;
    // The other side meets the same refusal when the dialog's save came first: it tries again.
    for (int Round = 0; Written < Appends && Round < 20 * Appends; ++Round) {
      try {
        Other.ExecSQL("UPDATE Items SET SortDescription=SortDescription || 'x' WHERE ID=1");
        ++Written;
      } catch (const EKDbException& Error) {
        if (Error.ErrorCode() != dcBusySnapshot) throw;
        continue;
      }
      // After each stretch the writer holds still for one whole save: on a slow machine (the
      // sanitizer build) every raced save can lose, and the save that wins must work too.
      if (Written % Stretch == 0) {
        const int Before = Attempts;
        while (Attempts < Before + 2 && !GaveUp) std::this_thread::yield();
      }
    }
    Finished = true;
  });
  while (!Started) std::this_thread::yield();
  int Saved = 0;
  int Refused = 0;
  std::string LastSaved;
  while (!Finished) {
    const int Round = Saved + Refused;
    TKTItem Item;
    const TKTRowImage Seen = Read(Item);
    Item.Notes = "mine " + std::to_string(Round);
    std::int32_t Code = 0;
    const std::string Said = Save(Seen, Item, Code);
    ++Attempts;
    if (Said.empty()) {
      ++Saved;
      LastSaved = Item.Notes;
      continue;
    }
    ++Refused;
    EXPECT_THAT(Said, ::testing::MatchesRegex(
                          "Item 1 'Tide tablesx*' was changed by someone else since you opened it"))
        << "code " << Code;
    if (HasFailure()) break;
  }
  GaveUp = true;
  Writer.join();
  const std::string Description =
      GlobalDataBase->GetTableString("SELECT SortDescription FROM Items WHERE ID=1");
  ASSERT_EQ(Written, Appends);
  EXPECT_EQ(Description, "Tide tables" + std::string(Appends, 'x'));
  EXPECT_EQ(GlobalDataBase->GetTableString("SELECT Notes FROM Items WHERE ID=1"), LastSaved);
  EXPECT_GT(Refused, 0);
  EXPECT_GT(Saved, 0);
}

TEST_F(TPgConflictTest, AnUndoStepOverSomeoneElsesChangeIsRefusedInTheSameWords) {
  TKTItem Item;
  DataStore().Items()->GetItem(1, Item);
  Item.Notes = "mine";
  ASSERT_EQ(DataStore().Items()->UpdateItem(1, Item), 0);
  TPgConnection(Uri()).ExecSQL("UPDATE Items SET Notes='theirs' WHERE ID=1");
  try {
    DataStore().History()->Undo();
    ADD_FAILURE() << "the undo wrote over the other's change";
  } catch (const EUndoRefused& Error) {
    EXPECT_THAT(
        Error.what(),
        ::testing::HasSubstr(": Item 1 'Tide tables' was changed by someone else since then."));
  }
  EXPECT_EQ(GlobalDataBase->GetTableString("SELECT Notes FROM Items WHERE ID=1"), "theirs");
}

// A change of several items reads no row before it writes: a commit of the same rows that
// lands during it is refused by the server, whole, and said without SQL.
TEST_F(TPgConflictTest, AChangeOfSeveralItemsRacingSomeoneElseIsKeptWholeOrRefusedWhole) {
  constexpr int Rounds = 300;
  std::atomic<bool> Done = false;
  std::thread Writer([&, Address = Uri()] {
    TPgConnection Other(Address);
    for (int Round = 0; !Done && Round < 20000; ++Round) {
      try {
        Other.ExecSQL("UPDATE Items SET Status=2, Notes=Notes || 'x' WHERE ID=2");
      } catch (const EKDbException& Error) {
        if (Error.ErrorCode() != dcBusySnapshot) throw;
      }
    }
  });
  int Refused = 0;
  for (int Round = 0; Round < Rounds; ++Round) {
    const TKTStatus To = Round % 2 ? stWaiting : stFinished;
    const std::string Before =
        GlobalDataBase->GetTableString("SELECT Status FROM Items WHERE ID=1");
    std::string Error;
    const std::int32_t Code = DataStore().SetItemsStatus({1, 2}, To, Error);
    const std::string After = GlobalDataBase->GetTableString("SELECT Status FROM Items WHERE ID=1");
    if (Code == 0) {
      EXPECT_EQ(After, std::to_string(To));
      continue;
    }
    ++Refused;
    EXPECT_EQ(After, Before) << "half of a refused change was kept";
    EXPECT_EQ(Code, dcBusySnapshot) << Error;
    EXPECT_THAT(Error, ::testing::StartsWith("Someone else changed the same rows at the same "
                                             "time, so nothing of this change was kept"));
  }
  Done = true;
  Writer.join();
  EXPECT_GT(Refused, 0);
}

}  // namespace
