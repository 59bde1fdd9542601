#include "data/sqlite/SQLiteTable.h"

#include <sqlite3.h>

#include <filesystem>
#include <utility>

TSQLiteDatabase::TSQLiteDatabase(const std::string& FileName, TSQLiteOpenMode Mode)
    : FFileName(FileName) {
  int Flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (Mode == TSQLiteOpenMode::ReadOnly) Flags = SQLITE_OPEN_READONLY;
  if (Mode == TSQLiteOpenMode::ReadWrite) Flags = SQLITE_OPEN_READWRITE;
  // Only this connection reads its ATTACH names as URIs: elsewhere a name is a file's name,
  // whatever it begins with.
  if (Mode == TSQLiteOpenMode::Scratch) Flags |= SQLITE_OPEN_URI;
  const std::string Name = Mode == TSQLiteOpenMode::Scratch ? std::string() : FileName;
  sqlite3* DB = nullptr;
  const int Result = sqlite3_open_v2(Name.c_str(), &DB, Flags, nullptr);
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
  for (const auto& Weak : FRowListeners) {
    if (const auto Listener = Weak.lock()) Listener->Closed();
  }
  // close_v2 waits for a result table that outlives the connection instead of failing.
  sqlite3_close_v2(FDB);
}

void TSQLiteDatabase::AddRowListener(std::weak_ptr<IKDbRowListener> Listener) {
  std::erase_if(FRowListeners, [](const auto& Weak) { return Weak.expired(); });
  if (FRowListeners.empty()) sqlite3_update_hook(FDB, &TSQLiteDatabase::RowHook, this);
  FRowListeners.push_back(std::move(Listener));
}

void TSQLiteDatabase::RowHook(void* Self, int, const char* Schema, const char* Table,
                              long long RowID) {
  for (const auto& Weak : static_cast<TSQLiteDatabase*>(Self)->FRowListeners) {
    if (const auto Listener = Weak.lock()) Listener->RowChanged(Schema, Table, RowID);
  }
}

std::unique_ptr<IKDbStatement> TSQLiteDatabase::PrepareStatement(const std::string& SQL) {
  return std::make_unique<TSQLiteStatement>(FDB, SQL);
}

void TSQLiteDatabase::BeginTransaction() {
  TSQLiteStatement(FDB, "BEGIN IMMEDIATE").Execute();
}

void TSQLiteDatabase::CommitTransaction() {
  TSQLiteStatement(FDB, "COMMIT").Execute();
}

void TSQLiteDatabase::RollbackTransaction() noexcept {
  // SQLite has already rolled back when the failure ended the transaction itself.
  if (!InTransaction()) return;
  try {
    TSQLiteStatement(FDB, "ROLLBACK").Execute();
  } catch (const std::exception&) {
    // Only a statement still running can hold a rollback up, and SQLite ends those first;
    // what is left of the transaction goes when the connection closes.
  }
}

bool TSQLiteDatabase::InTransaction() const {
  return sqlite3_get_autocommit(FDB) == 0;
}

std::int64_t TSQLiteDatabase::TotalChanges() const {
  return sqlite3_total_changes64(FDB);
}

std::int64_t TSQLiteDatabase::LastInsertID() const {
  return sqlite3_last_insert_rowid(FDB);
}

std::int64_t TSQLiteDatabase::DataVersion() {
  TSQLiteStatement Statement(FDB, "PRAGMA data_version");
  Statement.Step();
  return Statement.ColumnInt(0);
}
