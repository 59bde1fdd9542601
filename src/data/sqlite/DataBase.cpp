#include "data/sqlite/DataBase.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/DroppedError.h"
#include "base/KeyValueUtility.h"

const char* const DataBaseSchema =
    "CREATE TABLE software (ID INTEGER PRIMARY KEY AUTOINCREMENT, SoftwareName VARCHAR( 2048 ), "
    "CreatedTime REAL, Status INTEGER DEFAULT ( 0 ), Notes VARCHAR( 3072 ));"
    "CREATE TABLE versions (ID INTEGER PRIMARY KEY AUTOINCREMENT, SoftwareID INTEGER, "
    "VersionNumber INTEGER, VersionString VARCHAR( 512 ), VersionName VARCHAR( 2048 ), "
    "Status INTEGER DEFAULT ( 0 ), StartTime REAL, EndTime REAL);"
    "CREATE TABLE Items (ID INTEGER PRIMARY KEY AUTOINCREMENT, SoftwareID INTEGER, "
    "VersionID INTEGER, SortDescription VARCHAR( 4096 ), Notes VARCHAR( 10240 ), "
    "ItemType INTEGER DEFAULT ( 0 ), Status INTEGER DEFAULT ( 0 ), CreatedTime REAL);"
    "CREATE TABLE OWSystem (V INTEGER);";

const char* const DataBaseIndexes =
    "CREATE INDEX IF NOT EXISTS ItemsOfVersion ON Items (SoftwareID, VersionID);"
    "CREATE INDEX IF NOT EXISTS VersionsOfSoftware ON versions (SoftwareID);"
    // A version's whole rows side by side, in ID order: its list and the report read these
    // few pages instead of one page of the table per item, however large the table grows.
    "CREATE INDEX IF NOT EXISTS ItemRowsOfVersion ON Items (SoftwareID, VersionID, ID, "
    "SortDescription, Notes, ItemType, Status, CreatedTime);";

namespace {

const char* const StoreDirKey = "OrdwellDSK";

// The file GlobalDataBase opened, as DataBaseFileState compares it: part of that connection,
// set and cleared with it.
struct TKTFileMark {
  bool Known = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  // -1 while it could not be read (a lock, a file that is no database).
  std::int64_t SchemaCookie = -1;
};
TKTFileMark OpenedFile;

std::int64_t SchemaCookie(IKDbConnection& DataBase) {
  try {
    return std::stoll(DataBase.GetTableString("PRAGMA schema_version"));
  } catch (const std::exception& Error) {
    NoteDropped("The schema cookie could not be read", Error);
    return -1;
  }
}

}  // namespace

TSQLiteDatabase& FileDataBase() {
  if (!GlobalDataBase) throw std::logic_error("The database is not open");
  auto* File = dynamic_cast<TSQLiteDatabase*>(GlobalDataBase.get());
  if (File == nullptr)
    throw EKDbException("This needs a database file, and the database in use, \"" +
                        GlobalDataBase->FileName() + "\", is not one");
  return *File;
}

bool ServerDataBaseOpen() {
  return GlobalDataBase && dynamic_cast<TSQLiteDatabase*>(GlobalDataBase.get()) == nullptr;
}

std::string GetDataBaseStoreDir() {
  if (!TKCRegistryKeyValue::HasKey(StoreDirKey)) return std::string();
  return TKCRegistryKeyValue::GetKeyValue(StoreDirKey);
}

void SetDataBaseStoreDir(const std::string& Dir) {
  TKCRegistryKeyValue::SetKeyValue(StoreDirKey, Dir, true);
}

std::string GetDataBaseFileName() {
  std::string Dir = GetDataBaseStoreDir();
  if (Dir.empty() || Dir.back() != '/') Dir += '/';
  return Dir + "ordwell.db";
}

bool DataBaseExists() {
  const std::string File = GetDataBaseFileName();
  std::error_code Ignored;
  return std::filesystem::is_regular_file(File, Ignored) &&
         std::filesystem::file_size(File, Ignored) > 0;
}

void CreateDataBase(const std::string& Path) {
  TSQLiteDatabase DataBase(Path);
  // Two programs started at once may both find no database: the first to take the write lock
  // makes the tables, the other finds them made and leaves them. A failure leaves nothing
  // half made.
  TKDbTransaction Transaction(DataBase);
  if (DataBase.GetTableString("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name "
                              "IN ('software', 'versions', 'Items', 'OWSystem')") != "4")
    CreateSchema(DataBase);
  Transaction.Commit();
}

namespace {

void ExecEach(TSQLiteDatabase& DataBase, std::string_view Statements) {
  while (!Statements.empty()) {
    const std::size_t End = Statements.find(';');
    const std::string_view Piece = Statements.substr(0, End);
    if (!Piece.empty()) DataBase.ExecSQL(std::string(Piece));
    if (End == std::string_view::npos) break;
    Statements.remove_prefix(End + 1);
  }
}

void AddMissingIndexes(TSQLiteDatabase& DataBase) {
  if (sqlite3_db_readonly(DataBase.Handle(), "main") == 1) return;
  // Not worth waiting for another program's lock: a later open adds them.
  DataBase.SetBusyTimeout(0);
  try {
    ExecEach(DataBase, DataBaseIndexes);
  } catch (const ESQLiteException& Error) {
    // Opening goes on as before; the start-up check reports a file that is no database.
    NoteDropped("The database opens without its indexes", Error);
  }
  DataBase.SetBusyTimeout(SQLiteBusyTimeoutMs);
}

}  // namespace

void CreateTables(TSQLiteDatabase& DataBase) {
  ExecEach(DataBase, DataBaseSchema);
}

void CreateIndexes(TSQLiteDatabase& DataBase) {
  ExecEach(DataBase, DataBaseIndexes);
}

void CreateSchema(TSQLiteDatabase& DataBase) {
  CreateTables(DataBase);
  CreateIndexes(DataBase);
}

void OpenDataBase() {
  OpenedFile = TKTFileMark();
  auto File = std::make_unique<TSQLiteDatabase>(GetDataBaseFileName(), TSQLiteOpenMode::ReadWrite);
  TSQLiteDatabase& DataBase = *File;
  GlobalDataBase = std::move(File);
  AddMissingIndexes(DataBase);
  struct stat Info;
  if (::stat(DataBase.FileName().c_str(), &Info) == 0)
    OpenedFile = {true, Info.st_dev, Info.st_ino, SchemaCookie(DataBase)};
}

void CloseDataBase() {
  GlobalDataBase.reset();
  OpenedFile = TKTFileMark();
}

TKTDataBaseFileState DataBaseFileState() {
  if (!GlobalDataBase || !OpenedFile.Known) return TKTDataBaseFileState::dfSame;
  struct stat Info;
  if (::stat(GlobalDataBase->FileName().c_str(), &Info) != 0) {
    // Another failure (a folder without search permission) tells nothing about the file.
    return errno == ENOENT || errno == ENOTDIR ? TKTDataBaseFileState::dfGone
                                               : TKTDataBaseFileState::dfSame;
  }
  if (Info.st_dev != OpenedFile.Device || Info.st_ino != OpenedFile.Inode)
    return TKTDataBaseFileState::dfReplaced;
  // Nothing this program does while the database is open changes its schema.
  const std::int64_t Cookie = SchemaCookie(*GlobalDataBase);
  if (Cookie < 0) return TKTDataBaseFileState::dfSame;  // the read or write that follows says why
  if (OpenedFile.SchemaCookie < 0) OpenedFile.SchemaCookie = Cookie;
  return Cookie == OpenedFile.SchemaCookie ? TKTDataBaseFileState::dfSame
                                           : TKTDataBaseFileState::dfReplaced;
}

void InitialiseSQLiteLibrary() {
  sqlite3_initialize();
}

void ShutdownSQLiteLibrary() {
  sqlite3_shutdown();
}
