/*
 * Records changes as images of whole database rows and plays them back as undo and redo. Record
 * and RecordInsert wrap a caller's write: they read the rows before it, run it, read the rows
 * again, and KeepStep pushes the numbered step onto FUndo and empties FRedo. Undo and Redo both go
 * through ApplyStep, which moves the last step between the two stacks inside one transaction. It
 * does so only after checking that every row still reads as the step left it. A failure to read or
 * keep images never stops the write itself: it is reported through WarnDropped, and the write's
 * result is returned.
 */
#include "data/UndoHistory.h"

#include <sqlite3.h>

#include <cassert>
#include <utility>

#include "base/DroppedError.h"
#include "data/DataBase.h"
#include "data/Repository.h"
#include "data/RowCheck.h"
#include "data/SQLiteTable.h"

namespace {

// Doubles each embedded double quote and wraps the whole in quotes, so a"b becomes "a""b". Table
// and column names are spliced into SQL text, and this keeps them read as identifiers.
std::string QuotedName(const std::string& Name) {
  std::string Quoted = "\"";
  for (char Char : Name) {
    if (Char == '"') Quoted += '"';
    Quoted += Char;
  }
  return Quoted + "\"";
}

// Empty SQL, or SQL that is only a comment, prepares with SQLITE_OK but yields no statement, so
// the null check raises for that too.
TSQLiteStatementPtr PrepareRaw(sqlite3* DB, const std::string& SQL) {
  sqlite3_stmt* Raw = nullptr;
  if (sqlite3_prepare_v2(DB, SQL.c_str(), static_cast<int>(SQL.size()), &Raw, nullptr) !=
          SQLITE_OK ||
      Raw == nullptr) {
    sqlite3_finalize(Raw);
    RaiseSQLiteError(DB, "Error executing SQL", SQL);
  }
  return TSQLiteStatementPtr(Raw);
}

// Reads by the storage class SQLite reports, so a value bound back through BindValue keeps its
// type. Lengths come from sqlite3_column_bytes after the pointer is fetched, so text with embedded
// zero bytes survives. A zero-length blob gives a null pointer and is read as an empty string.
TKTSQLValue ColumnValue(sqlite3_stmt* Statement, int Index) {
  switch (sqlite3_column_type(Statement, Index)) {
    case SQLITE_INTEGER:
      return std::int64_t{sqlite3_column_int64(Statement, Index)};
    case SQLITE_FLOAT:
      return sqlite3_column_double(Statement, Index);
    case SQLITE_TEXT: {
      const auto* Text = reinterpret_cast<const char*>(sqlite3_column_text(Statement, Index));
      return std::string(Text, static_cast<std::size_t>(sqlite3_column_bytes(Statement, Index)));
    }
    case SQLITE_BLOB: {
      const auto* Bytes = static_cast<const char*>(sqlite3_column_blob(Statement, Index));
      const auto Size = static_cast<std::size_t>(sqlite3_column_bytes(Statement, Index));
      return TKTBlob{Bytes != nullptr ? std::string(Bytes, Size) : std::string()};
    }
    default:
      return std::monostate{};
  }
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so Value need not outlive the step. The code is
// returned so that the caller can raise; monostate binds NULL.
int BindValue(sqlite3_stmt* Statement, int Index, const TKTSQLValue& Value) {
  if (const auto* Integer = std::get_if<std::int64_t>(&Value))
    return sqlite3_bind_int64(Statement, Index, *Integer);
  if (const auto* Float = std::get_if<double>(&Value))
    return sqlite3_bind_double(Statement, Index, *Float);
  if (const auto* Text = std::get_if<std::string>(&Value))
    return sqlite3_bind_text64(Statement, Index, Text->data(), Text->size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
  if (const auto* Blob = std::get_if<TKTBlob>(&Value))
    return sqlite3_bind_blob64(Statement, Index, Blob->Bytes.data(), Blob->Bytes.size(),
                               SQLITE_TRANSIENT);
  return sqlite3_bind_null(Statement, Index);
}

// A write yields no rows: a row, busy or constraint result is raised as an error.
void StepToEnd(sqlite3* DB, sqlite3_stmt* Statement, const std::string& SQL) {
  if (sqlite3_step(Statement) != SQLITE_DONE) RaiseSQLiteError(DB, "Error executing SQL", SQL);
}

// Makes the row Key as Image has it: removed when Image is none, else written whole with its
// ID (a row that exists is replaced in place, keeping its rowid and so its place in lists).
void WriteRowImage(sqlite3* DB, const TKTRowKey& Key, const TKTRowImage& Image) {
  if (!Image) {
    const std::string SQL = "DELETE FROM " + QuotedName(Key.Table) + " WHERE ID=?1";
    TSQLiteStatementPtr Statement = PrepareRaw(DB, SQL);
    sqlite3_bind_int64(Statement.get(), 1, Key.ID);
    StepToEnd(DB, Statement.get(), SQL);
    return;
  }
  // For an image with columns ID and Name this builds ("ID","Name") VALUES(?,?), with placeholders
  // in the image's column order.
  std::string Columns;
  std::string Values;
  for (const TKTColumnValue& Column : *Image) {
    if (!Columns.empty()) {
      Columns += ',';
      Values += ',';
    }
    Columns += QuotedName(Column.Name);
    Values += '?';
  }
  const std::string SQL = "INSERT OR REPLACE INTO " + QuotedName(Key.Table) + "(" + Columns +
                          ") VALUES(" + Values + ")";
  TSQLiteStatementPtr Statement = PrepareRaw(DB, SQL);
  int Index = 0;
  for (const TKTColumnValue& Column : *Image) {
    // The index is pre-incremented because SQLite numbers parameters from 1.
    if (BindValue(Statement.get(), ++Index, Column.Value) != SQLITE_OK)
      RaiseSQLiteError(DB, "Error executing SQL", SQL);
  }
  StepToEnd(DB, Statement.get(), SQL);
}

// After is left empty until the write has run. A row that does not exist reads as nullopt, so a
// step can also record a row the write creates.
std::vector<TKTRowChange> ImagesBefore(const std::vector<TKTRowKey>& Rows) {
  std::vector<TKTRowChange> Changes;
  Changes.reserve(Rows.size());
  for (const TKTRowKey& Key : Rows) Changes.push_back({Key, ReadRowImage(Key), std::nullopt});
  return Changes;
}

// Turns the last step of From back (to the images before it, or after it when Forward) and
// moves it onto To. The rows must still be as the step left them: a step whose rows were
// changed since is taken out of the history, so that the steps before it stay reachable.
void ApplyStep(std::vector<TKTUndoStep>& From, std::vector<TKTUndoStep>& To, bool Forward) {
  // An empty stack makes Undo or Redo do nothing.
  if (From.empty()) return;
  // A step names rows of the database open now: a new database starts a new history.
  assert(GlobalDataBase != nullptr);
  // A reference to the back element: the refusal message is built from it before pop_back, and the
  // move below happens before its pop.
  const TKTUndoStep& Step = From.back();
  TSQLiteDatabase& DataBase = RepositoryDataBase();
  TSQLiteTransaction Transaction(DataBase);
  // All rows are checked before any is written, so a refusal leaves nothing written. For example,
  // an undo whose After has Name 'B' is refused when the row now reads 'C'.
  for (const TKTRowChange& Row : Step.Rows) {
    const TKTRowImage& Left = Forward ? Row.Before : Row.After;
    const TKTRowImage Now = ReadRowImage(Row.Key);
    const TKTRowDrift Drift = RowDrift(Left, Now);
    if (Drift == TKTRowDrift::None) continue;
    // Every write of the window is a step, or starts a new history: what changed the row
    // since is another program.
    const std::string Message = "\"" + ChangeText(Step.Name) + "\" cannot be " +
                                (Forward ? "redone" : "undone") + ": " +
                                RowDriftText(Row.Key, Drift, Left, Now, "another program", "then") +
                                ". Nothing was changed; the change is taken out of the history" +
                                (Forward ? "." : ", and Undo goes on with the change before it.");
    // The step is dropped before throwing, so the next Undo reaches the step before it rather than
    // meeting the same refusal again.
    From.pop_back();
    throw EUndoRefused(Message);
  }
  // In reverse for an undo, so that a step touching one row twice ends where it began.
  if (Forward) {
    for (const TKTRowChange& Row : Step.Rows) WriteRowImage(DataBase.Handle(), Row.Key, Row.After);
  } else {
    for (auto Row = Step.Rows.rbegin(); Row != Step.Rows.rend(); ++Row)
      WriteRowImage(DataBase.Handle(), Row->Key, Row->Before);
  }
  Transaction.Commit();
  // Moved onto To before being popped from From.
  To.push_back(std::move(From.back()));
  From.pop_back();
}

}  // namespace

// Verb "Rename", Noun "account" and Name "Cash" give "Rename account 'Cash'"; with an empty Name
// it is "Rename account".
std::string ChangeText(const TKTChangeName& Name) {
  std::string Text = Name.Verb + " " + Name.Noun;
  if (!Name.Name.empty()) Text += " '" + Name.Name + "'";
  return Text;
}

// The same name as "account 'Cash' deleted."
std::string DeletedText(const TKTChangeName& Name) {
  std::string Text = Name.Noun;
  if (!Name.Name.empty()) Text += " '" + Name.Name + "'";
  return Text + " deleted.";
}

// SELECT * names each column as the result does, and WriteRowImage reuses these names in its
// INSERT. No row gives nullopt; only the first matching row is read.
TKTRowImage ReadRowImage(const TKTRowKey& Key) {
  sqlite3* DB = RepositoryDataBase().Handle();
  const std::string SQL = "SELECT * FROM " + QuotedName(Key.Table) + " WHERE ID=?1";
  TSQLiteStatementPtr Statement = PrepareRaw(DB, SQL);
  sqlite3_bind_int64(Statement.get(), 1, Key.ID);
  const int Result = sqlite3_step(Statement.get());
  if (Result == SQLITE_DONE) return std::nullopt;
  if (Result != SQLITE_ROW) RaiseSQLiteError(DB, "Error executing SQL", SQL);
  std::vector<TKTColumnValue> Columns;
  const int Count = sqlite3_column_count(Statement.get());
  for (int Index = 0; Index < Count; ++Index) {
    Columns.push_back(
        {sqlite3_column_name(Statement.get(), Index), ColumnValue(Statement.get(), Index)});
  }
  return Columns;
}

std::int32_t TKCUndoHistory::Record(const TKTChangeName& Name, const std::vector<TKTRowKey>& Rows,
                                    const std::function<std::int32_t()>& Write) {
  assert(Write);
  std::vector<TKTRowChange> Changes;
  try {
    // If the rows cannot be read, the write still runs, only without a step.
    Changes = ImagesBefore(Rows);
  } catch (const std::exception& Error) {
    WarnDropped("A change is made without an undo step: its rows could not be read", Error);
    return Write();
  }
  const std::int32_t Result = Write();
  // A nonzero result means the write failed, and no step is kept.
  if (Result != 0) return Result;
  // A write that is done stays done, even when its step cannot be kept.
  try {
    bool Changed = false;
    for (TKTRowChange& Change : Changes) {
      Change.After = ReadRowImage(Change.Key);
      // A step is kept only when some row differs, so a write that changed nothing leaves the redo
      // stack intact.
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
  sqlite3* DB = nullptr;
  try {
    DB = RepositoryDataBase().Handle();
  } catch (const std::exception& Error) {
    WarnDropped("A row is added without an undo step", Error);
    return Write();
  }
  // The total count of changed rows is compared after the write. When it is unchanged nothing was
  // inserted, and last_insert_rowid would name an older row.
  const std::int64_t ChangesBefore = sqlite3_total_changes64(DB);
  const std::int32_t Result = Write();
  if (Result != 0 || sqlite3_total_changes64(DB) == ChangesBefore) return Result;
  const sqlite3_int64 ID = sqlite3_last_insert_rowid(DB);
  try {
    TKTRowKey Key{Table, ID};
    TKTRowImage After = ReadRowImage(Key);
    // Before is none, so undoing deletes the row and redoing writes After back.
    KeepStep({0, Name, {{std::move(Key), std::nullopt, std::move(After)}}});
  } catch (const std::exception& Error) {
    WarnDropped("A row was added, but its undo step was not kept", Error);
  }
  return Result;
}

void TKCUndoHistory::KeepStep(TKTUndoStep Step) {
  assert(!Step.Rows.empty());
  // Numbers start at 1 and grow for each step kept.
  Step.Number = ++FLastNumber;
  FUndo.push_back(std::move(Step));
  // Redo images follow from an undone state, and a new change leaves that state behind.
  FRedo.clear();
}

std::string TKCUndoHistory::UndoCaption() const {
  return FUndo.empty() ? "Undo" : "Undo " + ChangeText(FUndo.back().Name);
}

std::string TKCUndoHistory::RedoCaption() const {
  return FRedo.empty() ? "Redo" : "Redo " + ChangeText(FRedo.back().Name);
}

void TKCUndoHistory::Undo() {
  // Writes the step's Before images and moves it to FRedo; it throws EUndoRefused when a row has
  // drifted.
  ApplyStep(FUndo, FRedo, false);
}

void TKCUndoHistory::Redo() {
  ApplyStep(FRedo, FUndo, true);
}
