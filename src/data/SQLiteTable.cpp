/*
 * Wraps the SQLite C API in a connection (TSQLiteDatabase), a forward-only result cursor
 * (TSQLiteTable) and a scoped transaction. Named parameters are queued on the connection with
 * AddParam* and consumed by the next Prepare, which both ExecSQL and GetTable call. GetTable's
 * cursor is already on its first row when returned. Failures become ESQLiteException through
 * RaiseSQLiteError, which gives locked and read-only databases their own messages. Registered row
 * listeners hear of each row change through SQLite's update hook, and of the connection closing.
 */
#include "data/SQLiteTable.h"

#include <unistd.h>

#include <cassert>
#include <filesystem>
#include <utility>

#include "base/AsciiText.h"
#include "base/DroppedError.h"

std::string SQLiteErrorCaption(int Code) {
  // Indexed by primary result code, from 0 to 26 in order. Any other code, including extended
  // codes above 255, falls through to the checks below.
  static const char* const Captions[] = {
      "Successful result",
      "SQL error or missing database",
      "An internal logic error in SQLite",
      "Access permission denied",
      "Callback routine requested an abort",
      "The database file is locked",
      "A table in the database is locked",
      "A malloc() failed",
      "Attempt to write a readonly database",
      "Operation terminated by sqlite3_interrupt()",
      "Some kind of disk I/O error occurred",
      "The database disk image is malformed",
      "(Internal Only) Table or record not found",
      "Insertion failed because database is full",
      "Unable to open the database file",
      "Database lock protocol error",
      "Database is empty",
      "The database schema changed",
      "Too much data for one row of a table",
      "Abort due to contraint violation",
      "Data type mismatch",
      "Library used incorrectly",
      "Uses OS features not supported on host",
      "Authorization denied",
      "Auxiliary database format error",
      "2nd parameter to sqlite3_bind out of range",
      "File opened that is not a database file",
  };
  constexpr int CaptionCount = sizeof(Captions) / sizeof(Captions[0]);
  if (Code >= 0 && Code < CaptionCount) return Captions[Code];
  if (Code == SQLITE_ROW) return "sqlite3_step() has another row ready";
  if (Code == SQLITE_DONE) return "sqlite3_step() has finished executing";
  return "Unknown SQLite Error Code \"" + std::to_string(Code) + "\"";
}

namespace {

// Why the file DB has open cannot be written, as far as the system tells.
std::string WhyNotWritable(sqlite3* DB, const std::string& File) {
  const std::string Folder = std::filesystem::path(File).parent_path().string();
  // The checks run in this order so the most specific reason wins: a moved file, a missing file, a
  // read-only file, a read-only folder, then a connection opened for reading only.
  const int Extended = sqlite3_extended_errcode(DB);
  if (Extended == SQLITE_READONLY_DBMOVED)
    return "the file was moved, replaced or deleted while Ordwell had it open";
  std::error_code Ec;
  if (!std::filesystem::exists(File, Ec)) return "the file no longer exists";
  if (access(File.c_str(), W_OK) != 0) return "the file is read-only";
  if (Extended == SQLITE_READONLY_DIRECTORY || access(Folder.c_str(), W_OK) != 0)
    return "its folder \"" + Folder + "\" is read-only";
  if (sqlite3_db_readonly(DB, "main") == 1) return "Ordwell has it open for reading only";
  return "the system does not allow it";
}

}  // namespace

[[noreturn]] void RaiseSQLiteError(sqlite3* DB, const std::string& Text, const std::string& SQL) {
  const int Code = DB != nullptr ? sqlite3_errcode(DB) : 0;
  // Masking with 0xff keeps the primary code, so extended busy and read-only codes take these
  // branches too.
  if ((Code & 0xff) == SQLITE_BUSY) {
    const char* File = sqlite3_db_filename(DB, "main");
    throw ESQLiteException("Another program is using the database \"" +
                               std::string(File != nullptr ? File : "") +
                               "\". Close that program or wait until it has finished, then "
                               "try again.",
                           Code);
  }
  if ((Code & 0xff) == SQLITE_READONLY) {
    const char* File = sqlite3_db_filename(DB, "main");
    const std::string Name = File != nullptr ? File : "";
    throw ESQLiteException(
        "The database \"" + Name + "\" cannot be written: " + WhyNotWritable(DB, Name), Code);
  }
  const char* Message = DB != nullptr ? sqlite3_errmsg(DB) : nullptr;
  // Without a code or a message, only Text is raised, with no code attached.
  if (Code == 0 || Message == nullptr || *Message == '\0') throw ESQLiteException(Text);
  throw ESQLiteException(Text + ".\r\nError [" + std::to_string(Code) +
                             "]: " + SQLiteErrorCaption(Code) + ".\r\n\"" + SQL + "\": " + Message,
                         Code);
}

// Column names are captured before the first step, and the first row is fetched at once, so Eof
// and the getters are valid right after construction.
TSQLiteTable::TSQLiteTable(sqlite3* DB, TSQLiteStatementPtr Statement, std::string SQL)
    : FDB(DB), FStatement(std::move(Statement)), FSQL(std::move(SQL)) {
  const int Count = sqlite3_column_count(FStatement.get());
  FColumns.reserve(static_cast<std::size_t>(Count));
  for (int Index = 0; Index < Count; ++Index) {
    const char* Name = sqlite3_column_name(FStatement.get(), Index);
    FColumns.emplace_back(Name != nullptr ? Name : "");
  }
  Step();
}

void TSQLiteTable::Step() {
  const int Result = sqlite3_step(FStatement.get());
  if (Result == SQLITE_ROW) {
    FEof = false;
  } else if (Result == SQLITE_DONE) {
    FEof = true;
  } else {
    // Eof is set before raising, so Next and the getters treat the cursor as ended after a failed
    // step.
    FEof = true;
    RaiseSQLiteError(FDB, "Could not retrieve data", FSQL);
  }
}

void TSQLiteTable::Next() {
  if (!FEof) Step();
}

// Names are compared ignoring ASCII case, and an unknown name raises rather than returning an
// index.
int TSQLiteTable::ColumnIndex(const std::string& Name) const {
  if (FColumns.empty()) throw ESQLiteException("Field " + Name + " Not found. Empty dataset");
  for (std::size_t Index = 0; Index < FColumns.size(); ++Index) {
    if (SameTextAscii(FColumns[Index], Name)) return static_cast<int>(Index);
  }
  throw ESQLiteException("Field not found in dataset: " + Name);
}

bool TSQLiteTable::HasColumn(int Index) const {
  // Returns false past the last row or for an index out of range. The getters below then return
  // empty, 0, 0.0 or SQLITE_NULL instead of touching the statement.
  return !FEof && Index >= 0 && Index < ColumnCount();
}

std::string_view TSQLiteTable::FieldAsView(int Index) const {
  if (!HasColumn(Index)) return std::string_view();
  // The text is fetched before its byte count. The view points into SQLite's memory and is only
  // good until the next step or the end of the cursor. A NULL field gives an empty view.
  const unsigned char* Text = sqlite3_column_text(FStatement.get(), Index);
  const int Length = sqlite3_column_bytes(FStatement.get(), Index);
  if (Text == nullptr) return std::string_view();
  return std::string_view(reinterpret_cast<const char*>(Text), static_cast<std::size_t>(Length));
}

std::string TSQLiteTable::FieldAsString(int Index) const {
  return std::string(FieldAsView(Index));
}

double TSQLiteTable::FieldAsDouble(int Index) const {
  return HasColumn(Index) ? sqlite3_column_double(FStatement.get(), Index) : 0.0;
}

int TSQLiteTable::FieldType(int Index) const {
  return HasColumn(Index) ? sqlite3_column_type(FStatement.get(), Index) : SQLITE_NULL;
}

std::int64_t TSQLiteTable::FieldAsInteger(int Index) const {
  return HasColumn(Index) ? sqlite3_column_int64(FStatement.get(), Index) : 0;
}

TSQLiteDatabase::TSQLiteDatabase(const std::string& FileName, TSQLiteOpenMode Mode)
    : FFileName(FileName) {
  // The default opens read-write and creates a missing file. ReadOnly and ReadWrite replace these
  // flags, while Scratch keeps them and adds URI reading.
  int Flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (Mode == TSQLiteOpenMode::ReadOnly) Flags = SQLITE_OPEN_READONLY;
  if (Mode == TSQLiteOpenMode::ReadWrite) Flags = SQLITE_OPEN_READWRITE;
  // Only this connection reads its ATTACH names as URIs: elsewhere a name is a file's name,
  // whatever it begins with.
  if (Mode == TSQLiteOpenMode::Scratch) Flags |= SQLITE_OPEN_URI;
  // Scratch opens with an empty name, which SQLite takes as a private temporary database, so
  // FileName is then used only in messages.
  const std::string Name = Mode == TSQLiteOpenMode::Scratch ? std::string() : FileName;
  sqlite3* DB = nullptr;
  const int Result = sqlite3_open_v2(Name.c_str(), &DB, Flags, nullptr);
  // sqlite3_open_v2 can hand back a handle even when it fails, so its message is read before that
  // handle is closed.
  if (Result != SQLITE_OK) {
    const std::string Reason = DB != nullptr ? sqlite3_errmsg(DB) : "Unknown error";
    sqlite3_close(DB);
    throw ESQLiteException("Failed to open database \"" + FileName + "\" : " + Reason, Result);
  }
  FDB = DB;
  SetBusyTimeout(SQLiteBusyTimeoutMs);
}

void TSQLiteDatabase::AttachReadOnly(const std::string& FileName, const std::string& Schema) {
  // A URI, so that mode=ro holds: an absolute path after the authority, every byte but the
  // unreserved ones and "/" escaped.
  static const char Hex[] = "0123456789ABCDEF";
  std::string Uri = "file://localhost";
  for (const unsigned char Byte : std::filesystem::absolute(FileName).string()) {
    const bool Plain = (Byte >= 'a' && Byte <= 'z') || (Byte >= 'A' && Byte <= 'Z') ||
                       (Byte >= '0' && Byte <= '9') || Byte == '/' || Byte == '-' || Byte == '_' ||
                       Byte == '.' || Byte == '~';
    if (Plain) {
      Uri += static_cast<char>(Byte);
    } else {
      Uri += '%';
      Uri += Hex[Byte >> 4];
      Uri += Hex[Byte & 15];
    }
  }
  AddParamText(":Uri", Uri + "?mode=ro");
  ExecSQL("ATTACH :Uri AS \"" + Schema + "\"");
}

void TSQLiteDatabase::SetBusyTimeout(int Milliseconds) {
  sqlite3_busy_timeout(FDB, Milliseconds);
}

TSQLiteDatabase::~TSQLiteDatabase() {
  // Listeners are told before the handle closes, while the connection can still be used.
  for (const auto& Weak : FRowListeners) {
    if (const auto Listener = Weak.lock()) Listener->Closed();
  }
  // close_v2 waits for a result table that outlives the connection instead of failing.
  sqlite3_close_v2(FDB);
}

void TSQLiteDatabase::AddRowListener(std::weak_ptr<ISQLiteRowListener> Listener) {
  // Expired listeners are dropped first. The hook, pointing at this object, is installed whenever
  // the list is then empty, and this code never removes it.
  std::erase_if(FRowListeners, [](const auto& Weak) { return Weak.expired(); });
  if (FRowListeners.empty()) sqlite3_update_hook(FDB, &TSQLiteDatabase::RowHook, this);
  FRowListeners.push_back(std::move(Listener));
}

// Called by SQLite for each inserted, updated or deleted row. The kind of change is ignored:
// listeners get only the schema, table and rowid.
void TSQLiteDatabase::RowHook(void* Self, int, const char* Schema, const char* Table,
                              sqlite3_int64 RowID) {
  for (const auto& Weak : static_cast<TSQLiteDatabase*>(Self)->FRowListeners) {
    if (const auto Listener = Weak.lock()) Listener->RowChanged(Schema, Table, RowID);
  }
}

// Queued until the next Prepare, which binds the queued parameters and clears the queue.
void TSQLiteDatabase::AddParamInt(const std::string& Name, std::int64_t Value) {
  FParams.push_back({Name, Value});
}

void TSQLiteDatabase::AddParamFloat(const std::string& Name, double Value) {
  FParams.push_back({Name, Value});
}

void TSQLiteDatabase::AddParamText(const std::string& Name, const std::string& Value) {
  FParams.push_back({Name, Value});
}

TSQLiteStatementPtr TSQLiteDatabase::Prepare(const std::string& SQL) {
  // Whatever happens below, these parameters belong to this statement only.
  std::vector<TParam> Params = std::exchange(FParams, {});
  sqlite3_stmt* Raw = nullptr;
  // Only the first statement in SQL is compiled; any text after it is ignored.
  if (sqlite3_prepare_v2(FDB, SQL.c_str(), static_cast<int>(SQL.size()), &Raw, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(Raw);
    RaiseSQLiteError(FDB, "Error executing SQL", SQL);
  }
  // A null statement with SQLITE_OK means SQL held no statement, such as only spaces or a comment.
  if (Raw == nullptr) RaiseSQLiteError(FDB, "Could not prepare SQL statement", SQL);
  TSQLiteStatementPtr Statement(Raw);
  // In the order added, so that a later parameter of the same name wins; names the statement
  // does not hold are skipped.
  for (const TParam& Param : Params) {
    const int Index = sqlite3_bind_parameter_index(Raw, Param.Name.c_str());
    if (Index == 0) continue;
    int Result = SQLITE_OK;
    if (const auto* Integer = std::get_if<std::int64_t>(&Param.Value)) {
      Result = sqlite3_bind_int64(Raw, Index, *Integer);
    } else if (const auto* Float = std::get_if<double>(&Param.Value)) {
      Result = sqlite3_bind_double(Raw, Index, *Float);
    } else {
      const std::string& Text = std::get<std::string>(Param.Value);
      Result =
          sqlite3_bind_text64(Raw, Index, Text.data(), Text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    if (Result != SQLITE_OK) RaiseSQLiteError(FDB, "Error executing SQL", SQL);
  }
  return Statement;
}

void TSQLiteDatabase::ExecSQL(const std::string& SQL) {
  TSQLiteStatementPtr Statement = Prepare(SQL);
  // Runs exactly one step. A statement that yields a row, such as a SELECT, is reported as an
  // error.
  if (sqlite3_step(Statement.get()) != SQLITE_DONE) {
    RaiseSQLiteError(FDB, "Error executing SQL statement", SQL);
  }
}

std::unique_ptr<TSQLiteTable> TSQLiteDatabase::GetTable(const std::string& SQL) {
  TSQLiteStatementPtr Statement = Prepare(SQL);
  return std::make_unique<TSQLiteTable>(FDB, std::move(Statement), SQL);
}

// The first column of the first row, or empty when there are no rows; a NULL also gives empty.
std::string TSQLiteDatabase::GetTableString(const std::string& SQL) {
  std::unique_ptr<TSQLiteTable> Table = GetTable(SQL);
  return Table->Eof() ? std::string() : Table->FieldAsString(0);
}

TSQLiteTransaction::TSQLiteTransaction(TSQLiteDatabase& DB) : FDB(DB) {
  // Transactions do not nest: the writes of one change run in the caller's one transaction.
  assert(sqlite3_get_autocommit(FDB.Handle()) != 0);
  // IMMEDIATE takes the write lock at once, so a busy database fails here, before any of the
  // change's writes.
  FDB.ExecSQL("BEGIN IMMEDIATE");
  FOpen = true;
}

TSQLiteTransaction::~TSQLiteTransaction() {
  if (!FOpen) return;
  // Parameters left by the failed statement must not bind into the rollback.
  FDB.ParamsClear();
  try {
    FDB.ExecSQL("ROLLBACK");
  } catch (const ESQLiteException& Error) {
    // SQLite has already rolled back when the failure ended the transaction itself.
    NoteDropped("The rollback found no transaction", Error);
  }
}

void TSQLiteTransaction::Commit() {
  FDB.ExecSQL("COMMIT");
  // Set only after COMMIT succeeds, so a failed commit still leads to a rollback in the
  // destructor.
  FOpen = false;
}
