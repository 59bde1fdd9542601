#include "data/DataBase.h"

#include <sqlite3.h>

#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/KeyValueUtility.h"
#include "base/PathUtility.h"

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

}  // namespace

std::unique_ptr<TSQLiteDatabase> GlobalDataBase;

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
  // A folder that cannot be created shows up as the database failing to open.
  CreatePrivateFolder(Dir);
  return Dir + "ordwell.db";
}

bool DataBaseExists() {
  std::error_code Ignored;
  return std::filesystem::is_regular_file(GetDataBaseFileName(), Ignored);
}

void CreateDataBase(const std::string& Path) {
  TSQLiteDatabase DataBase(Path);
  CreateSchema(DataBase);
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
  } catch (const ESQLiteException&) {
    // Opening goes on as before; the start-up check reports a file that is no database.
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
  GlobalDataBase = std::make_unique<TSQLiteDatabase>(GetDataBaseFileName());
  AddMissingIndexes(*GlobalDataBase);
}

void CloseDataBase() {
  GlobalDataBase.reset();
}

void InitialiseSQLiteLibrary() {
  sqlite3_initialize();
}

void ShutdownSQLiteLibrary() {
  sqlite3_shutdown();
}
