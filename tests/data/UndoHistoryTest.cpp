// Undo and redo of the window's changes on a real database file: every kind of change done,
// undone and redone, with the rows compared whole (IDs, times, order) to what they were.
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "data/sqlite/DataBase.h"
#include "data/undo/RowCheck.h"
#include "data/undo/UndoDataAccess.h"
#include "support/ForeignWrite.h"

namespace {

// Two products, two versions of the first, three items of its first version, on TBase's
// database: enough for a restored row to have neighbours on both sides.
template <class TBase>
class TUndoRows : public TBase {
 protected:
  void SetUp() override {
    TBase::SetUp();
    if (this->IsSkipped() || this->HasFatalFailure()) return;
    this->AddProducts(2);
    this->AddVersionTo(1, "1.0");
    this->AddVersionTo(1, "2.0");
    for (const char* Description : {"Tide tables", "Depth contours", "Night colours"})
      this->Items().InsertItem(1, 1, this->MakeItem(Description, itNeed));
  }

  // Every row of the three tables as the database holds them.
  std::string Dump() const {
    return this->DumpTable("software") + "--\n" + this->DumpTable("versions") + "--\n" +
           this->DumpTable("Items");
  }

  TKCUndoDataAccess FRecorded{std::make_shared<TKCDataAccess>()};
  TKCUndoHistory& History() { return *FRecorded.History(); }
};

// On the file alone: another program's writes come through SQLite.
using UndoHistoryTest = TUndoRows<TRepositoryTest>;
class UndoHistoryBothTest : public TUndoRows<TRepositoryOnBothTest> {};

TEST_P(UndoHistoryBothTest, EveryChangeIsUndoneAndRedoneExactly) {
  auto& Softwares = *FRecorded.GetSoftwares();
  auto& Versions = *FRecorded.GetVersions();
  auto& Items = *FRecorded.GetItems();
  struct TCase {
    const char* Caption;
    std::function<std::int32_t()> Change;
  };
  const TCase Cases[] = {
      {"Undo Add Software 'Log book'",
       [&] { return Softwares.InsertSoftware(MakeSoftware("Log book")); }},
      {"Undo Edit Software 'Renamed'",
       [&] { return Softwares.UpdateSoftware(1, MakeSoftware("Renamed")); }},
      {"Undo Delete Software 'Product 1'", [&] { return Softwares.DeleteSoftware(1); }},
      {"Undo Add Version '3.0'", [&] { return Versions.InsertVersion(1, MakeVersion("3.0")); }},
      {"Undo Edit Version '1.1'", [&] { return Versions.UpdateVersion(1, MakeVersion("1.1")); }},
      {"Undo Delete Version '1.0'", [&] { return Versions.DeleteVersion(1); }},
      {"Undo Add Item 'Anchor alarm'",
       [&] { return Items.InsertItem(1, 1, MakeItem("Anchor alarm", itBug)); }},
      {"Undo Edit Item 'Depth lines'",
       [&] { return Items.UpdateItem(2, MakeItem("Depth lines", itFixed, stFinished)); }},
      {"Undo Delete Item 'Depth contours'", [&] { return Items.DeleteItem(2); }},
      {"Undo Set status of Item 'Depth contours'",
       [&] { return Items.SetItemStatus(2, stProcessing); }},
      {"Undo Set type of Item 'Depth contours'", [&] { return Items.SetItemType(2, itBug); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Caption);
    const std::string Before = Dump();
    ASSERT_EQ(0, Case.Change());
    const std::string After = Dump();
    ASSERT_NE(Before, After);
    EXPECT_EQ(Case.Caption, History().UndoCaption());

    History().Undo();
    EXPECT_EQ(Before, Dump());
    EXPECT_EQ("Redo" + std::string(Case.Caption).substr(4), History().RedoCaption());
    History().Redo();
    EXPECT_EQ(After, Dump());
    // Taken back for good, so that the next case starts from the same rows.
    History().Undo();
    EXPECT_EQ(Before, Dump());
  }
  // Each undo can still be redone, the last first, in a row.
  for (std::size_t Count = 0; Count < std::size(Cases); ++Count) History().Redo();
  EXPECT_FALSE(History().CanRedo());
  EXPECT_EQ("Redo", History().RedoCaption());
}

// The restored row keeps its ID and its place: the list reads as before, not with the row
// at the end.
TEST_P(UndoHistoryBothTest, ARestoredItemIsBackInItsPlaceInTheList) {
  ASSERT_EQ(0, FRecorded.GetItems()->DeleteItem(2));
  History().Undo();
  TKTItems List;
  FRecorded.GetItems()->GetItemList(1, 1, itAll, List);
  ASSERT_EQ(3u, List.size());
  EXPECT_EQ("Depth contours", List[1].SortDescription);
  EXPECT_EQ(2, List[1].ID);
  EXPECT_DOUBLE_EQ(45001.125, List[1].CreatedTime);
}

// Another program changed the rows after the step: the step refuses rather than overwrite,
// the file stays as the other program left it, the message names the row and what happened
// to it, and the refused step leaves the history so that the change before it can still be
// undone.
TEST_F(UndoHistoryTest, UndoAndRedoRefuseWhenAnotherProgramChangedTheRows) {
  const std::string File = GetDataBaseFileName();
  ASSERT_EQ(0, FRecorded.GetItems()->SetItemType(1, itBug));
  const std::uint64_t Older = History().NextUndo()->Number;
  struct TCase {
    const char* Name;
    std::function<void()> Change;
    bool Redo;
    const char* Foreign;
    const char* Said;
  };
  const TCase Cases[] = {
      {"edited, then changed elsewhere",
       [&] { FRecorded.GetItems()->SetItemStatus(2, stFinished); }, false,
       "UPDATE Items SET Notes='Changed elsewhere' WHERE ID=2",
       "\"Set status of Item 'Depth contours'\" cannot be undone: Item 2 'Depth contours' was "
       "changed by another program since then."},
      {"deleted, then a row of its ID added elsewhere",
       [&] { FRecorded.GetItems()->DeleteItem(3); }, false,
       "INSERT INTO Items(ID,SoftwareID,VersionID,SortDescription) VALUES(3,1,1,'Elsewhere')",
       "\"Delete Item 'Night colours'\" cannot be undone: Item 3 'Elsewhere' was added by another "
       "program since then."},
      {"added, then deleted elsewhere",
       [&] { FRecorded.GetVersions()->InsertVersion(1, MakeVersion("9.0")); }, false,
       "DELETE FROM versions WHERE VersionString='9.0'",
       "\"Add Version '9.0'\" cannot be undone: Version 3 '9.0' was deleted by another program "
       "since then."},
      {"undone, then changed elsewhere before the redo",
       [&] {
         FRecorded.GetSoftwares()->UpdateSoftware(2, MakeSoftware("Renamed"));
         History().Undo();
       },
       true, "UPDATE software SET Status=2 WHERE ID=2",
       "\"Edit Software 'Renamed'\" cannot be redone: Product 2 'Product 2' was changed by "
       "another program since then."},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Case.Change();
    ExecOnFile(File, Case.Foreign);
    const std::string Foreign = Dump();
    try {
      Case.Redo ? History().Redo() : History().Undo();
      ADD_FAILURE() << "not refused";
    } catch (const EUndoRefused& Error) {
      EXPECT_EQ(0u, std::string(Error.what()).rfind(Case.Said, 0)) << Error.what();
    }
    EXPECT_EQ(Foreign, Dump());
    EXPECT_FALSE(History().CanRedo());
    ASSERT_TRUE(History().CanUndo());
    EXPECT_EQ(Older, History().NextUndo()->Number);
  }
  // The older step was never blocked: it is taken back as usual.
  History().Undo();
  TKTItem First;
  FRecorded.GetItems()->GetItem(1, First);
  EXPECT_EQ(itNeed, First.ItemType);
  EXPECT_FALSE(History().CanUndo());
}

// An edit dialog's save: the row is written only while it is as the dialog was filled from,
// and the check names what happened to it otherwise; nothing is written then.
TEST_F(UndoHistoryTest, AnEditIsWrittenOnlyOverTheRowItWasFilledFrom) {
  const std::string File = GetDataBaseFileName();
  struct TCase {
    std::int32_t ID;
    const char* Foreign;
    TKTRowDrift Drift;
    const char* Said;
  };
  const TCase Cases[] = {
      {1, "", TKTRowDrift::None, ""},
      {2, "UPDATE Items SET Notes='Changed elsewhere' WHERE ID=2", TKTRowDrift::Changed,
       "Item 2 'Depth contours' was changed by another program since you opened it"},
      {3, "DELETE FROM Items WHERE ID=3", TKTRowDrift::Deleted,
       "Item 3 'Night colours' was deleted by another program since you opened it"},
  };
  auto& Items = *FRecorded.GetItems();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.ID);
    const TKTRowKey Key{"Items", Case.ID};
    TKTItem Item;
    const TKTRowImage Seen = ReadRowWith(Key, [&] { Items.GetItem(Case.ID, Item); });
    ASSERT_TRUE(Seen);
    if (*Case.Foreign != '\0') ExecOnFile(File, Case.Foreign);
    const std::string Before = Dump();
    Item.SortDescription = "Typed";
    const TKTGuardedWrite Result =
        WriteIfUnchanged(Key, Seen, [&] { return Items.UpdateItem(Case.ID, Item); });
    EXPECT_EQ(Case.Drift, Result.Drift);
    EXPECT_EQ(0, Result.Code);
    if (Case.Drift == TKTRowDrift::None) {
      EXPECT_EQ(Seen, Result.Now);
      EXPECT_EQ(Item.SortDescription, std::get<std::string>((*ReadRowImage(Key))[3].Value));
      EXPECT_EQ("Undo Edit Item 'Typed'", History().UndoCaption());
    } else {
      EXPECT_EQ(ReadRowImage(Key), Result.Now);
      EXPECT_EQ(Before, Dump());
      EXPECT_EQ(Case.Said, RowDriftText(Key, Result.Drift, Seen, Result.Now, "another program",
                                        "you opened it"));
    }
  }
}

// Another program commits changes of the row while edits are saved over it: the check and the
// write are one transaction, so none of its changes is ever written over.
TEST_F(UndoHistoryTest, NoWriterSlipsBetweenTheCheckAndTheWrite) {
  constexpr int Changes = 200;
  std::string SQL;
  for (int Count = 0; Count < Changes; ++Count)
    SQL += "UPDATE Items SET Status=Status+1 WHERE ID=2;";
  auto& Items = *FRecorded.GetItems();
  const TKTRowKey Key{"Items", 2};
  int Saved = 0;
  int Refused = 0;
  {
    TForeignWriterProcess Writer(GetDataBaseFileName(), SQL);
    for (int Edit = 0; Writer.Running() || Edit < 20; ++Edit) {
      TKTItem Item;
      const TKTRowImage Seen = ReadRowWith(Key, [&] { Items.GetItem(2, Item); });
      Item.SortDescription = "Typed " + std::to_string(Edit);
      const TKTGuardedWrite Result =
          WriteIfUnchanged(Key, Seen, [&] { return Items.UpdateItem(2, Item); });
      ASSERT_EQ(0, Result.Code) << Result.Error;
      (Result.Drift == TKTRowDrift::None ? Saved : Refused) += 1;
      // A person saves a dialog a few times a second at most; back to back, the edits would
      // hold the write lock so often that the shell's busy handler, which sleeps between its
      // tries, never finds it free.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  TKTItem Item;
  Items.GetItem(2, Item);
  EXPECT_EQ(Changes, static_cast<int>(Item.Status));
  EXPECT_GT(Saved, 0);
  RecordProperty("RefusedSaves", Refused);
}

TEST_F(UndoHistoryTest, FailedWritesAndWritesThatChangeNothingLeaveNoStep) {
  auto& Items = *FRecorded.GetItems();
  EXPECT_NE(0, Items.InsertItem(1, 99, MakeItem("Nowhere", itNeed)));
  EXPECT_EQ(0, Items.SetItemStatus(2, stWaiting));  // already waiting
  EXPECT_EQ(0, Items.DeleteItem(404));
  EXPECT_FALSE(History().CanUndo());
  EXPECT_EQ("Undo", History().UndoCaption());

  // A new change after an undo ends the redo: the undone change cannot come back over it.
  ASSERT_EQ(0, Items.DeleteItem(1));
  History().Undo();
  ASSERT_EQ(0, Items.SetItemType(1, itBug));
  EXPECT_FALSE(History().CanRedo());
}

// A change the history cannot keep a step for still goes ahead, and the log says so: it is
// never lost without a trace.
TEST_F(UndoHistoryTest, AChangeWithoutItsStepIsLogged) {
  std::vector<std::string> Logged;
  const guint Handler = g_log_set_handler(
      "Ordwell", G_LOG_LEVEL_WARNING,
      [](const gchar*, GLogLevelFlags, const gchar* Message, gpointer Data) {
        static_cast<std::vector<std::string>*>(Data)->push_back(Message);
      },
      &Logged);
  const TKTChangeName Name{"Edit", "Item", "Tide tables"};
  const auto Succeed = [] { return 0; };
  const struct {
    bool Open;  // whether the database is open when the change starts
    std::function<std::int32_t()> Change;
    std::vector<std::string> Lost;
  } Cases[] = {
      // The rows before cannot be read.
      {false,
       [&] {
         return History().Record(Name, {{"Items", 1}}, Succeed);
       },
       {"A change is made without an undo step: its rows could not be read: The database is "
        "not open"}},
      // The write closes the database: the rows after cannot be read.
      {true,
       [&] {
         return History().Record(Name, {{"Items", 1}}, [] {
           GlobalDataBase.reset();
           return 0;
         });
       },
       {"A change was made, but its undo step was not kept: The database is not open"}},
      {false,
       [&] { return History().RecordInsert(Name, "Items", Succeed); },
       {"A row is added without an undo step: The database is not open"}},
      // The row's name is read for the step before the change itself.
      {false,
       [&] {
         FRecorded.GetItems()->DeleteItem(1);
         return 0;
       },
       {"The undo step goes without the row's name: The database is not open",
        "A change is made without an undo step: its rows could not be read: The database is "
        "not open"}},
  };
  for (const auto& Case : Cases) {
    Logged.clear();
    if (Case.Open) {
      OpenDataBase();
    } else {
      GlobalDataBase.reset();
    }
    EXPECT_EQ(Case.Change(), 0);
    EXPECT_EQ(Logged, Case.Lost);
    EXPECT_FALSE(History().CanUndo());
  }
  g_log_remove_handler("Ordwell", Handler);
}

ORDWELL_ON_BOTH_STORES(UndoHistoryBothTest);

}  // namespace
