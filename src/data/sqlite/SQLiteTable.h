// The connection to an SQLite file: the database behind the data rooms' interface (data/db),
// and what the SQLite-only jobs (backups, restore staging) open on files of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/db/Connection.h"
#include "data/db/Table.h"
#include "data/db/Transaction.h"
#include "data/sqlite/SQLiteStatement.h"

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

  // Attaches FileName as Schema, read-only: nothing is ever written to it or beside it, unless
  // it is in WAL mode (SQLite then needs its -shm file). Only on a Scratch connection.
  void AttachReadOnly(const std::string& FileName, const std::string& Schema);

  // Replaces the busy timeout (tests use a short one).
  void SetBusyTimeout(int Milliseconds);

  // The interface (data/db/Connection.h). A transaction begins with BEGIN IMMEDIATE. The row
  // listeners hear SQLite's update hook.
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
  bool IsServer() const override { return false; }

  sqlite3* Handle() const { return FDB; }

 private:
  // SQLite's update hook (its row ID is a long long).
  static void RowHook(void* Self, int Operation, const char* Schema, const char* Table,
                      long long RowID);

  sqlite3* FDB = nullptr;
  std::vector<std::weak_ptr<IKDbRowListener>> FRowListeners;
  std::string FFileName;
};
