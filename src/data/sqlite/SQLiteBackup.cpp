#include "data/sqlite/SQLiteBackup.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/DroppedError.h"

namespace {

// Ends the read transaction however the copy ends.
struct TKTReadTransaction {
  TSQLiteDatabase& DataBase;
  explicit TKTReadTransaction(TSQLiteDatabase& DB) : DataBase(DB) {
    DataBase.ExecSQL("BEGIN");
    // The first read takes the shared lock (and rolls back what a crashed writer left).
    DataBase.GetTableString("SELECT count(*) FROM sqlite_master");
  }
  ~TKTReadTransaction() {
    try {
      DataBase.ExecSQL("COMMIT");
    } catch (const ESQLiteException& Error) {
      // Nothing was written: the lock goes with the connection at the latest.
      NoteDropped("A read transaction did not end", Error);
    }
  }
  TKTReadTransaction(const TKTReadTransaction&) = delete;
  TKTReadTransaction& operator=(const TKTReadTransaction&) = delete;
};

struct TKTBackupFinish {
  void operator()(sqlite3_backup* Backup) const { sqlite3_backup_finish(Backup); }
};

}  // namespace

bool ReadDataBaseFile(TSQLiteDatabase& Source, const std::function<void(std::string_view)>& Write) {
  const TKTReadTransaction Reading(Source);
  if (Source.GetTableString("PRAGMA journal_mode") == "wal") return false;
  // SQLite's own handle: closing a handle of our own would drop the process's locks on the
  // file, the read lock above among them.
  sqlite3_file* File = nullptr;
  if (sqlite3_file_control(Source.Handle(), "main", SQLITE_FCNTL_FILE_POINTER, &File) !=
          SQLITE_OK ||
      File == nullptr || File->pMethods == nullptr)
    throw ESQLiteException("The database file \"" + Source.FileName() + "\" cannot be read");
  sqlite3_int64 Size = 0;
  int Result = File->pMethods->xFileSize(File, &Size);
  std::vector<char> Buffer(256 * 1024);
  for (sqlite3_int64 Offset = 0; Result == SQLITE_OK && Offset < Size;) {
    const int Length = static_cast<int>(
        std::min<sqlite3_int64>(Size - Offset, static_cast<sqlite3_int64>(Buffer.size())));
    Result = File->pMethods->xRead(File, Buffer.data(), Length, Offset);
    if (Result == SQLITE_OK) Write(std::string_view(Buffer.data(), Length));
    Offset += Length;
  }
  if (Result != SQLITE_OK)
    throw ESQLiteException(
        "The database file \"" + Source.FileName() + "\" cannot be read: " + sqlite3_errstr(Result),
        Result);
  return true;
}

void CopyDataBase(TSQLiteDatabase& Source, TSQLiteDatabase& Target, const char* SourceSchema) {
  std::unique_ptr<sqlite3_backup, TKTBackupFinish> Backup(
      sqlite3_backup_init(Target.Handle(), "main", Source.Handle(), SourceSchema));
  if (!Backup) RaiseSQLiteError(Target.Handle(), "The database cannot be copied", "backup");
  // All pages in one step: one read transaction on Source, one write transaction on Target.
  // A lock of another program is waited for through each connection's busy timeout.
  const int Stepped = sqlite3_backup_step(Backup.get(), -1);
  // Finishing rolls Target back unless the step completed, and leaves the reason on Target.
  const int Finished = sqlite3_backup_finish(Backup.release());
  if (Stepped != SQLITE_DONE || Finished != SQLITE_OK)
    RaiseSQLiteError(Target.Handle(), "The database cannot be copied", "backup");
}
