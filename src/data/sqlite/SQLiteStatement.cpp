/*
 * Gives SQLite's result codes their captions, turns a connection's last failure into an
 * ESQLiteException, and wraps one prepared statement behind IKDbStatement. Every failing call here
 * ends in RaiseSQLiteError, which reads the code and message SQLite left on the connection, so it
 * must run before another call on that connection overwrites them. A statement is prepared once,
 * then bound by parameter name, stepped, and its columns are read while FRow says a row is
 * current. Reset clears both the step state and the bindings before the next run.
 */
#include "data/sqlite/SQLiteStatement.h"

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

#include "data/db/DbError.h"

// Code elsewhere compares ErrorCode with these dc values, so the build stops if they ever stop
// being SQLite's own numbers.
static_assert(dcFull == SQLITE_FULL && dcLost == SQLITE_CANTOPEN &&
                  dcConstraint == SQLITE_CONSTRAINT && dcMismatch == SQLITE_MISMATCH,
              "the program's result codes are SQLite's");

std::string SQLiteErrorCaption(int Code) {
  // A caption's position in this table is the result code it describes, so an entry inserted or
  // removed in the middle shifts the caption of every code after it.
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
  // Any code outside the table other than SQLITE_ROW and SQLITE_DONE falls to the last line; for
  // example, an extended code that is not reduced to its primary code shows as unknown, with its
  // number.
  if (Code >= 0 && Code < CaptionCount) return Captions[Code];
  if (Code == SQLITE_ROW) return "sqlite3_step() has another row ready";
  if (Code == SQLITE_DONE) return "sqlite3_step() has finished executing";
  return "Unknown SQLite Error Code \"" + std::to_string(Code) + "\"";
}

namespace {

// Why the file DB has open cannot be written, as far as the system tells.
std::string WhyNotWritable(sqlite3* DB, const std::string& File) {
  // The moved-file check comes first: once the file has been moved or replaced, the path may hold
  // another file, and the file and folder tests below would describe that file instead.
  const std::string Folder = std::filesystem::path(File).parent_path().string();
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
  // The low byte is the primary code, so extended busy codes get the same plain message; a null DB
  // gives Code 0 and never reaches the file-name lookups.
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
  // With no code or no message, only Text is thrown, and ErrorCode stays 0.
  if (Code == 0 || Message == nullptr || *Message == '\0') throw ESQLiteException(Text);
  throw ESQLiteException(Text + ".\r\nError [" + std::to_string(Code) +
                             "]: " + SQLiteErrorCaption(Code) + ".\r\n\"" + SQL + "\": " + Message,
                         Code);
}

void TSQLiteStatementFinalize::operator()(sqlite3_stmt* Statement) const {
  sqlite3_finalize(Statement);
}

// FStatement takes Raw before the result is checked, so a statement SQLite half-prepared is
// finalized while the exception unwinds.
TSQLiteStatement::TSQLiteStatement(sqlite3* DB, std::string SQL) : FDB(DB), FSQL(std::move(SQL)) {
  sqlite3_stmt* Raw = nullptr;
  const int Result =
      sqlite3_prepare_v2(FDB, FSQL.c_str(), static_cast<int>(FSQL.size()), &Raw, nullptr);
  FStatement.reset(Raw);
  if (Result != SQLITE_OK) RaiseSQLiteError(FDB, "Error executing SQL", FSQL);
  if (Raw == nullptr) RaiseSQLiteError(FDB, "Could not prepare SQL statement", FSQL);
  // The column count is taken once, at preparation, and bounds every column read through
  // HasColumn.
  FColumnCount = sqlite3_column_count(Raw);
}

int TSQLiteStatement::ParameterIndex(const std::string& Name) const {
  return sqlite3_bind_parameter_index(FStatement.get(), Name.c_str());
}

void TSQLiteStatement::CheckBound(int Result) const {
  if (Result != SQLITE_OK) RaiseSQLiteError(FDB, "Error executing SQL", FSQL);
}

// A name the statement lacks gives index 0 and binds nothing without an error, so callers may bind
// names that a given SQL text does not use.
void TSQLiteStatement::BindInt(const std::string& Name, std::int64_t Value) {
  if (const int Index = ParameterIndex(Name))
    CheckBound(sqlite3_bind_int64(FStatement.get(), Index, Value));
}

void TSQLiteStatement::BindFloat(const std::string& Name, double Value) {
  if (const int Index = ParameterIndex(Name))
    CheckBound(sqlite3_bind_double(FStatement.get(), Index, Value));
}

void TSQLiteStatement::BindText(const std::string& Name, std::string_view Value) {
  // data() of an empty view may be null, which SQLite would bind as NULL.
  if (const int Index = ParameterIndex(Name))
    CheckBound(sqlite3_bind_text64(FStatement.get(), Index, Value.empty() ? "" : Value.data(),
                                   Value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void TSQLiteStatement::BindBlob(const std::string& Name, std::string_view Bytes) {
  // An empty blob is a blob, not NULL: SQLite binds a null pointer as NULL.
  if (const int Index = ParameterIndex(Name))
    CheckBound(Bytes.empty() ? sqlite3_bind_zeroblob(FStatement.get(), Index, 0)
                             : sqlite3_bind_blob64(FStatement.get(), Index, Bytes.data(),
                                                   Bytes.size(), SQLITE_TRANSIENT));
}

void TSQLiteStatement::BindNull(const std::string& Name) {
  if (const int Index = ParameterIndex(Name))
    CheckBound(sqlite3_bind_null(FStatement.get(), Index));
}

// FRow is set before a failure is raised, so after a failed step every column read returns its
// empty default.
bool TSQLiteStatement::Step() {
  const int Result = sqlite3_step(FStatement.get());
  FRow = Result == SQLITE_ROW;
  if (Result != SQLITE_ROW && Result != SQLITE_DONE)
    RaiseSQLiteError(FDB, "Could not retrieve data", FSQL);
  return FRow;
}

void TSQLiteStatement::Execute() {
  FRow = false;
  // A first step that yields a row also raises here, since only SQLITE_DONE counts as success.
  if (sqlite3_step(FStatement.get()) != SQLITE_DONE)
    RaiseSQLiteError(FDB, "Error executing SQL statement", FSQL);
}

void TSQLiteStatement::Reset() {
  FRow = false;
  // Its result repeats the last step's failure, which that step has already raised.
  sqlite3_reset(FStatement.get());
  // Clearing the bindings means each run binds every parameter again; a parameter left unbound
  // reads as NULL.
  sqlite3_clear_bindings(FStatement.get());
}

std::string TSQLiteStatement::ColumnName(int Index) const {
  const char* Name = sqlite3_column_name(FStatement.get(), Index);
  return Name != nullptr ? Name : "";
}

TKDbType TSQLiteStatement::ColumnType(int Index) const {
  // With no current row, or an index out of range, the type is dtNull, matching the defaults the
  // readers below return.
  if (!HasColumn(Index)) return TKDbType::dtNull;
  switch (sqlite3_column_type(FStatement.get(), Index)) {
    case SQLITE_INTEGER:
      return TKDbType::dtInteger;
    case SQLITE_FLOAT:
      return TKDbType::dtFloat;
    case SQLITE_TEXT:
      return TKDbType::dtText;
    case SQLITE_BLOB:
      return TKDbType::dtBlob;
    default:
      return TKDbType::dtNull;
  }
}

std::int64_t TSQLiteStatement::ColumnInt(int Index) const {
  return HasColumn(Index) ? sqlite3_column_int64(FStatement.get(), Index) : 0;
}

double TSQLiteStatement::ColumnFloat(int Index) const {
  return HasColumn(Index) ? sqlite3_column_double(FStatement.get(), Index) : 0.0;
}

std::string_view TSQLiteStatement::ColumnText(int Index) const {
  if (!HasColumn(Index)) return std::string_view();
  // The text is asked for before its length, because sqlite3_column_bytes then counts the UTF-8
  // form just produced. The view points into SQLite's memory and lasts only until the next Step,
  // Reset or finalization.
  const unsigned char* Text = sqlite3_column_text(FStatement.get(), Index);
  const int Length = sqlite3_column_bytes(FStatement.get(), Index);
  if (Text == nullptr) return std::string_view();
  return std::string_view(reinterpret_cast<const char*>(Text), static_cast<std::size_t>(Length));
}

std::string_view TSQLiteStatement::ColumnBlob(int Index) const {
  if (!HasColumn(Index)) return std::string_view();
  // An empty blob comes back as a null pointer and so as an empty view, the same as NULL.
  const void* Bytes = sqlite3_column_blob(FStatement.get(), Index);
  const int Length = sqlite3_column_bytes(FStatement.get(), Index);
  if (Bytes == nullptr) return std::string_view();
  return std::string_view(static_cast<const char*>(Bytes), static_cast<std::size_t>(Length));
}
