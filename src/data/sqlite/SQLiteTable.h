// The thin access layer over the SQLite C library: one connection with a list of pending
// named parameters, and the result table of one query.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Every failure of the layer. ErrorCode is SQLite's result code when SQLite reported one,
// otherwise 0.
class ESQLiteException : public std::runtime_error {
 public:
  explicit ESQLiteException(const std::string& Message, int ErrorCode = 0)
      : std::runtime_error(Message), FErrorCode(ErrorCode) {}
  int ErrorCode() const { return FErrorCode; }

 private:
  int FErrorCode;
};

// The caption of an SQLite result code as the layer's messages show it.
std::string SQLiteErrorCaption(int Code);

// Raises the layer's exception for the last failure on DB: Text, followed by SQLite's own
// account of it when it has one. A lock that another program still held when the busy
// timeout ran out, and a file that cannot be written (read-only file or folder, the file
// gone), are said in plain words with the file's path: the statement would tell the user
// nothing.
[[noreturn]] void RaiseSQLiteError(sqlite3* DB, const std::string& Text, const std::string& SQL);

struct TSQLiteStatementFinalize {
  void operator()(sqlite3_stmt* Statement) const { sqlite3_finalize(Statement); }
};
using TSQLiteStatementPtr = std::unique_ptr<sqlite3_stmt, TSQLiteStatementFinalize>;

class TSQLiteTable {
 public:
  // Steps to the first row of an already bound statement.
  TSQLiteTable(sqlite3* DB, TSQLiteStatementPtr Statement, std::string SQL);
  TSQLiteTable(const TSQLiteTable&) = delete;
  TSQLiteTable& operator=(const TSQLiteTable&) = delete;

  // True when there is no current row. (EOF is a macro of the C library, hence the name.)
  bool Eof() const { return FEof; }
  void Next();
  int ColumnCount() const { return static_cast<int>(FColumns.size()); }
  // Compared without regard to ASCII letter case.
  int ColumnIndex(const std::string& Name) const;
  // Without a current row, for NULL and for an index the result does not have: "", 0.0, 0.
  std::string FieldAsString(int Index) const;
  // FieldAsString's bytes without a copy, valid until Next.
  std::string_view FieldAsView(int Index) const;
  double FieldAsDouble(int Index) const;
  std::int64_t FieldAsInteger(int Index) const;
  // How the value is stored (SQLITE_INTEGER, ...); SQLITE_NULL where FieldAsString gives "".
  int FieldType(int Index) const;

 private:
  // A current row with such a column. SQLite itself reads NULL as "", 0.0 and 0, so a value
  // is read without asking its type first: each call takes the connection's lock.
  bool HasColumn(int Index) const;
  void Step();

  sqlite3* FDB;
  TSQLiteStatementPtr FStatement;
  std::string FSQL;
  std::vector<std::string> FColumns;
  bool FEof = true;
};

// ReadWrite opens only a file that exists. Scratch is a private database in a temporary file
// that SQLite removes from the folder at once (nothing is left behind, even by a killed
// process); it may ATTACH other files by "file:" URI (AttachReadOnly).
enum class TSQLiteOpenMode { ReadWriteCreate, ReadOnly, ReadWrite, Scratch };

// How long a statement waits for another program's lock on the file before it fails with
// SQLITE_BUSY (whose message then says that another program is using the database).
constexpr int SQLiteBusyTimeoutMs = 5000;

// Told of every row a connection inserts, updates or deletes (SQLite's update hook: not of a
// whole table emptied at once, which only the connection's count of changes shows), and of the
// connection's end.
class ISQLiteRowListener {
 public:
  virtual ~ISQLiteRowListener() = default;
  virtual void RowChanged(std::string_view Schema, std::string_view Table, std::int64_t RowID) = 0;
  virtual void Closed() = 0;
};

class TSQLiteDatabase {
 public:
  // Opens the file (UTF-8 name), creating an empty database when none exists, with the busy
  // timeout SQLiteBusyTimeoutMs. No pragmas or collations are set.
  explicit TSQLiteDatabase(const std::string& FileName,
                           TSQLiteOpenMode Mode = TSQLiteOpenMode::ReadWriteCreate);
  ~TSQLiteDatabase();
  TSQLiteDatabase(const TSQLiteDatabase&) = delete;
  TSQLiteDatabase& operator=(const TSQLiteDatabase&) = delete;

  void AddParamInt(const std::string& Name, std::int64_t Value);
  void AddParamFloat(const std::string& Name, double Value);
  void AddParamText(const std::string& Name, const std::string& Value);
  void ParamsClear() { FParams.clear(); }
  bool HasPendingParams() const { return !FParams.empty(); }

  // Each of these takes the pending parameters and leaves the list empty, on success and on
  // failure alike.
  void ExecSQL(const std::string& SQL);
  std::unique_ptr<TSQLiteTable> GetTable(const std::string& SQL);
  std::string GetTableString(const std::string& SQL);

  // Attaches FileName as Schema, read-only: nothing is ever written to it or beside it, unless
  // it is in WAL mode (SQLite then needs its -shm file). Only on a Scratch connection.
  void AttachReadOnly(const std::string& FileName, const std::string& Schema);

  // Replaces the busy timeout (tests use a short one).
  void SetBusyTimeout(int Milliseconds);

  // Listens until the listener is gone or the connection closes.
  void AddRowListener(std::weak_ptr<ISQLiteRowListener> Listener);

  // Whether a transaction is open (BEGIN without its COMMIT or ROLLBACK yet).
  bool InTransaction() const;

  sqlite3* Handle() const { return FDB; }
  const std::string& FileName() const { return FFileName; }

 private:
  struct TParam {
    std::string Name;
    std::variant<std::int64_t, double, std::string> Value;
  };

  TSQLiteStatementPtr Prepare(const std::string& SQL);
  static void RowHook(void* Self, int Operation, const char* Schema, const char* Table,
                      sqlite3_int64 RowID);

  sqlite3* FDB = nullptr;
  std::vector<std::weak_ptr<ISQLiteRowListener>> FRowListeners;
  std::string FFileName;
  std::vector<TParam> FParams;
};

// One transaction on a connection: BEGIN IMMEDIATE on construction (so another program's
// write lock is met here, not half-way), COMMIT in Commit, and ROLLBACK when the object goes
// out of scope uncommitted, so that a failure leaves the file as it was.
class TSQLiteTransaction {
 public:
  explicit TSQLiteTransaction(TSQLiteDatabase& DB);
  ~TSQLiteTransaction();
  TSQLiteTransaction(const TSQLiteTransaction&) = delete;
  TSQLiteTransaction& operator=(const TSQLiteTransaction&) = delete;
  void Commit();

 private:
  TSQLiteDatabase& FDB;
  bool FOpen = false;
};
