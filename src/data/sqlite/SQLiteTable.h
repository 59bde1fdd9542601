// The thin access layer over the SQLite C library: one connection with a list of pending
// named parameters, and the result table of one query.
// The thin access layer over the SQLite C library: one connection with a list of pending
// named parameters, and the result table of one query. The connection is also the database
// behind the data rooms' interface (data/db).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/db/Connection.h"
#include "data/db/Transaction.h"
#include "data/sqlite/SQLiteStatement.h"

class TSQLiteTable {
 public:
  // Steps to the first row of an already bound statement.
  explicit TSQLiteTable(TSQLiteStatement Statement);
  TSQLiteTable(const TSQLiteTable&) = delete;
  TSQLiteTable& operator=(const TSQLiteTable&) = delete;

  // True when there is no current row. (EOF is a macro of the C library, hence the name.)
  bool Eof() const { return FEof; }
  void Next() {
    if (!FEof) FEof = !FStatement.Step();
  }
  int ColumnCount() const { return static_cast<int>(FColumns.size()); }
  // Compared without regard to ASCII letter case.
  int ColumnIndex(const std::string& Name) const;
  // Without a current row, for NULL and for an index the result does not have: "", 0.0, 0.
  // The statement's type is final, so these calls are direct.
  std::string FieldAsString(int Index) const { return std::string(FieldAsView(Index)); }
  // FieldAsString's bytes without a copy, valid until Next.
  std::string_view FieldAsView(int Index) const { return FStatement.ColumnText(Index); }
  double FieldAsDouble(int Index) const { return FStatement.ColumnFloat(Index); }
  std::int64_t FieldAsInteger(int Index) const { return FStatement.ColumnInt(Index); }
  // How the value is stored; dtNull where FieldAsString gives "".
  TKDbType FieldType(int Index) const { return FStatement.ColumnType(Index); }

 private:
  TSQLiteStatement FStatement;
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

class TSQLiteDatabase final : public IKDbConnection {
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

  // The interface (data/db/Connection.h). Its statements take none of the pending parameters.
  // A transaction begins with BEGIN IMMEDIATE; its rollback also drops the pending parameters,
  // so that none left by a failed step binds into the next statement. The row listeners hear
  // SQLite's update hook.
  std::unique_ptr<IKDbStatement> PrepareStatement(const std::string& SQL) override;
  void BeginTransaction() override;
  void CommitTransaction() override;
  void RollbackTransaction() noexcept override;
  bool InTransaction() const override;
  std::int64_t TotalChanges() const override;
  std::int64_t LastInsertID() const override;
  // PRAGMA data_version.
  std::int64_t DataVersion() override;
  void AddRowListener(std::weak_ptr<IKDbRowListener> Listener) override;
  const std::string& FileName() const override { return FFileName; }

  sqlite3* Handle() const { return FDB; }

 private:
  struct TParam {
    std::string Name;
    std::variant<std::int64_t, double, std::string> Value;
  };

  // Prepares SQL and binds the pending parameters, which it takes.
  TSQLiteStatement PrepareWithParams(const std::string& SQL);
  // SQLite's update hook (its row ID is a long long).
  static void RowHook(void* Self, int Operation, const char* Schema, const char* Table,
                      long long RowID);

  sqlite3* FDB = nullptr;
  std::vector<std::weak_ptr<IKDbRowListener>> FRowListeners;
  std::string FFileName;
  std::vector<TParam> FParams;
};

// The repositories' name for a transaction on the connection (TKDbTransaction).
using TSQLiteTransaction = TKDbTransaction;
