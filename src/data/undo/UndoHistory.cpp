#include "data/undo/UndoHistory.h"

#include <cassert>
#include <memory>
#include <utility>

#include "base/DroppedError.h"
#include "data/db/Connection.h"
#include "data/db/GlobalDataBase.h"
#include "data/db/Table.h"
#include "data/db/Transaction.h"
#include "data/records/Repository.h"
#include "data/undo/RowCheck.h"

namespace {

std::string QuotedName(const std::string& Name) {
  std::string Quoted = "\"";
  for (char Char : Name) {
    if (Char == '"') Quoted += '"';
    Quoted += Char;
  }
  return Quoted + "\"";
}

// Makes the row Key as Image has it: removed when Image is none, else written whole with its
// ID (a row that exists is replaced in place, keeping its rowid and so its place in lists).
void WriteRowImage(IKDbConnection& DataBase, const TKTRowKey& Key, const TKTRowImage& Image) {
  if (!Image) {
    const auto Statement =
        DataBase.PrepareStatement("DELETE FROM " + QuotedName(Key.Table) + " WHERE ID=:ID");
    Statement->BindInt(":ID", Key.ID);
    Statement->Execute();
    return;
  }
  // The columns' values are parameters :V1, :V2... in the columns' order.
  std::string Columns;
  std::string Values;
  for (std::size_t Index = 0; Index < Image->size(); ++Index) {
    if (Index > 0) {
      Columns += ',';
      Values += ',';
    }
    Columns += QuotedName((*Image)[Index].Name);
    Values += ":V" + std::to_string(Index + 1);
  }
  const auto Statement =
      DataBase.PrepareStatement("INSERT OR REPLACE INTO " + QuotedName(Key.Table) + "(" + Columns +
                                ") VALUES(" + Values + ")");
  for (std::size_t Index = 0; Index < Image->size(); ++Index)
    BindValue(*Statement, ":V" + std::to_string(Index + 1), (*Image)[Index].Value);
  Statement->Execute();
}

std::vector<TKTRowChange> ImagesBefore(const std::vector<TKTRowKey>& Rows) {
  std::vector<TKTRowChange> Changes;
  Changes.reserve(Rows.size());
  for (const TKTRowKey& Key : Rows) Changes.push_back({Key, ReadRowImage(Key), std::nullopt});
  return Changes;
}

// Raises EUndoRefused, taking the step out of From, when a row of its last step is no longer
// as the step left it.
void CheckStepRows(std::vector<TKTUndoStep>& From, bool Forward, const IKDbConnection& DataBase) {
  const TKTUndoStep& Step = From.back();
  for (const TKTRowChange& Row : Step.Rows) {
    const TKTRowImage& Left = Forward ? Row.Before : Row.After;
    const TKTRowImage Now = ReadRowImage(Row.Key);
    const TKTRowDrift Drift = RowDrift(Left, Now);
    if (Drift == TKTRowDrift::None) continue;
    // Every write of the window is a step, or starts a new history: what changed the row
    // since is another program, or someone else on a server.
    const std::string Message =
        "\"" + ChangeText(Step.Name) + "\" cannot be " + (Forward ? "redone" : "undone") + ": " +
        RowDriftText(Row.Key, Drift, Left, Now, OtherWriter(DataBase), "then") +
        ". Nothing was changed; the change is taken out of the history" +
        (Forward ? "." : ", and Undo goes on with the change before it.");
    From.pop_back();
    throw EUndoRefused(Message);
  }
}

// Turns the last step of From back (to the images before it, or after it when Forward) and
// moves it onto To. The rows must still be as the step left them: a step whose rows were
// changed since is taken out of the history, so that the steps before it stay reachable.
void ApplyStep(std::vector<TKTUndoStep>& From, std::vector<TKTUndoStep>& To, bool Forward) {
  if (From.empty()) return;
  // A step names rows of the database open now: a new database starts a new history.
  assert(GlobalDataBase != nullptr);
  const TKTUndoStep& Step = From.back();
  IKDbConnection& DataBase = RepositoryDataBase();
  try {
    TKDbTransaction Transaction(DataBase);
    CheckStepRows(From, Forward, DataBase);
    // In reverse for an undo, so that a step touching one row twice ends where it began.
    if (Forward) {
      for (const TKTRowChange& Row : Step.Rows) WriteRowImage(DataBase, Row.Key, Row.After);
    } else {
      for (auto Row = Step.Rows.rbegin(); Row != Step.Rows.rend(); ++Row)
        WriteRowImage(DataBase, Row->Key, Row->Before);
    }
    Transaction.Commit();
  } catch (const EKDbException& Error) {
    if (Error.ErrorCode() != dcBusySnapshot) throw;
    // On a server another's commit landed between the check and the write: checked once
    // more, outside the broken transaction, the row that commit changed is named.
    CheckStepRows(From, Forward, DataBase);
    throw;
  }
  To.push_back(std::move(From.back()));
  From.pop_back();
}

}  // namespace

std::string ChangeText(const TKTChangeName& Name) {
  std::string Text = Name.Verb + " " + Name.Noun;
  if (!Name.Name.empty()) Text += " '" + Name.Name + "'";
  return Text;
}

std::string DeletedText(const TKTChangeName& Name) {
  std::string Text = Name.Noun;
  if (!Name.Name.empty()) Text += " '" + Name.Name + "'";
  return Text + " deleted.";
}

TKTRowImage ReadRowImage(const TKTRowKey& Key) {
  const auto Statement = RepositoryDataBase().PrepareStatement(
      "SELECT * FROM " + QuotedName(Key.Table) + " WHERE ID=:ID");
  Statement->BindInt(":ID", Key.ID);
  if (!Statement->Step()) return std::nullopt;
  std::vector<TKTColumnValue> Columns;
  const int Count = Statement->ColumnCount();
  for (int Index = 0; Index < Count; ++Index)
    Columns.push_back({Statement->ColumnName(Index), ColumnValue(*Statement, Index)});
  return Columns;
}

std::int32_t TKCUndoHistory::Record(const TKTChangeName& Name, const std::vector<TKTRowKey>& Rows,
                                    const std::function<std::int32_t()>& Write) {
  assert(Write);
  std::vector<TKTRowChange> Changes;
  try {
    Changes = ImagesBefore(Rows);
  } catch (const std::exception& Error) {
    WarnDropped("A change is made without an undo step: its rows could not be read", Error);
    return Write();
  }
  const std::int32_t Result = Write();
  if (Result != 0) return Result;
  // A write that is done stays done, even when its step cannot be kept.
  try {
    bool Changed = false;
    for (TKTRowChange& Change : Changes) {
      Change.After = ReadRowImage(Change.Key);
      Changed = Changed || Change.After != Change.Before;
    }
    if (Changed) KeepStep({0, Name, std::move(Changes)});
  } catch (const std::exception& Error) {
    WarnDropped("A change was made, but its undo step was not kept", Error);
  }
  return Result;
}

std::int32_t TKCUndoHistory::RecordInsert(const TKTChangeName& Name, const std::string& Table,
                                          const std::function<std::int32_t()>& Write) {
  assert(Write && !Table.empty());
  IKDbConnection* DataBase = nullptr;
  try {
    DataBase = &RepositoryDataBase();
  } catch (const std::exception& Error) {
    WarnDropped("A row is added without an undo step", Error);
    return Write();
  }
  const std::int64_t ChangesBefore = DataBase->TotalChanges();
  const std::int32_t Result = Write();
  if (Result != 0 || DataBase->TotalChanges() == ChangesBefore) return Result;
  const std::int64_t ID = DataBase->LastInsertID();
  try {
    TKTRowKey Key{Table, ID};
    TKTRowImage After = ReadRowImage(Key);
    KeepStep({0, Name, {{std::move(Key), std::nullopt, std::move(After)}}});
  } catch (const std::exception& Error) {
    WarnDropped("A row was added, but its undo step was not kept", Error);
  }
  return Result;
}

void TKCUndoHistory::KeepStep(TKTUndoStep Step) {
  assert(!Step.Rows.empty());
  Step.Number = ++FLastNumber;
  FUndo.push_back(std::move(Step));
  FRedo.clear();
}

std::string TKCUndoHistory::UndoCaption() const {
  return FUndo.empty() ? "Undo" : "Undo " + ChangeText(FUndo.back().Name);
}

std::string TKCUndoHistory::RedoCaption() const {
  return FRedo.empty() ? "Redo" : "Redo " + ChangeText(FRedo.back().Name);
}

void TKCUndoHistory::Undo() {
  ApplyStep(FUndo, FRedo, false);
}

void TKCUndoHistory::Redo() {
  ApplyStep(FRedo, FUndo, true);
}
