#include "data/Restore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "base/AsciiText.h"
#include "base/PathUtility.h"
#include "base/ReplaceFile.h"
#include "data/AutoBackUp.h"
#include "data/DataAccess.h"
#include "data/DataBase.h"
#include "data/IDataAccess.h"
#include "data/SQLiteTable.h"
#include "data/UndoDataAccess.h"

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& Path) {
  return "\"" + Path + "\"";
}

std::vector<std::string> ColumnNames(TSQLiteDatabase& DataBase, const std::string& Table) {
  std::vector<std::string> Names;
  auto Columns = DataBase.GetTable("PRAGMA table_info(\"" + Table + "\")");
  for (; !Columns->Eof(); Columns->Next()) Names.push_back(Columns->FieldAsString(1));
  return Names;
}

bool Contains(const std::vector<std::string>& Names, const std::string& Name) {
  for (const std::string& Each : Names) {
    if (SameTextAscii(Each, Name)) return true;
  }
  return false;
}

// The tables and columns the program creates, compared with File's; raises what is missing.
void CheckTables(TSQLiteDatabase& File, const std::string& Name) {
  TSQLiteDatabase Model(":memory:");
  CreateSchema(Model);
  auto Tables = Model.GetTable("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid");
  for (; !Tables->Eof(); Tables->Next()) {
    const std::string Table = Tables->FieldAsString(0);
    if (Table.starts_with("sqlite_")) continue;
    const std::vector<std::string> Have = ColumnNames(File, Table);
    if (Have.empty())
      throw EKFileTransfer(Name + " is not an Ordwell database: it has no table " + Quoted(Table));
    for (const std::string& Column : ColumnNames(Model, Table)) {
      if (!Contains(Have, Column))
        throw EKFileTransfer(Name + " is not an Ordwell database: its table " + Quoted(Table) +
                             " has no column " + Quoted(Column));
    }
  }
}

// Removes a file on scope exit.
struct TKTRemoveOnExit {
  std::string Path;
  ~TKTRemoveOnExit() {
    std::error_code Ignored;
    fs::remove(Path, Ignored);
  }
};

// Recording: the data access closed kept an undo history (the window's does). The reopened
// one then keeps a new, empty one: the old steps name rows of the file that was replaced.
void OpenGlobalDataBase(bool Recording) {
  OpenDataBase();
  // SQLite opens any file lazily: reading the schema proves it is a database.
  GlobalDataBase->GetTableString("SELECT count(*) FROM sqlite_master");
  auto DataAccess = std::make_shared<TKCDataAccess>();
  if (Recording)
    GlobalDataAccess = std::make_shared<TKCUndoDataAccess>(std::move(DataAccess));
  else
    GlobalDataAccess = std::move(DataAccess);
}

// Says whether the data access closed kept an undo history.
bool CloseGlobalDataBase() {
  const bool Recording = GlobalDataAccess && GlobalDataAccess->History() != nullptr;
  GlobalDataAccess.reset();
  CloseDataBase();
  return Recording;
}

}  // namespace

void CheckOrdwellDataBase(const std::string& FileName) {
  const std::string Name = Quoted(FileName);
  std::error_code Ec;
  if (!fs::exists(FileName, Ec)) throw EKFileTransfer("The file " + Name + " does not exist");
  if (!fs::is_regular_file(FileName, Ec)) throw EKFileTransfer(Name + " is not a file");
  if (::access(FileName.c_str(), R_OK) != 0)
    throw EKFileTransfer("The file " + Name + " cannot be read");
  try {
    TSQLiteDatabase File(FileName, TSQLiteOpenMode::ReadOnly);
    const std::string Integrity = File.GetTableString("PRAGMA integrity_check");
    if (Integrity != "ok") throw EKFileTransfer(Name + " is damaged: " + Integrity);
    CheckTables(File, Name);
  } catch (const EKFileTransfer&) {
    throw;
  } catch (const std::exception& Error) {
    throw EKFileTransfer(Name + " is not an intact SQLite database: " + Error.what());
  }
}

std::string RestoreDataBase(const std::string& FileName) {
  const std::string DataBaseFile = GetDataBaseFileName();
  if (IsDataBaseFile(FileName))
    throw EKFileTransfer(Quoted(FileName) + " is the database in use: there is nothing to restore");
  CheckOrdwellDataBase(FileName);
  // The file is copied beside the database (so the rename below stays in one file system)
  // and the copy is what gets checked again and put in place: a file changed after the first
  // check cannot slip through.
  const TKTRemoveOnExit Staging{IncludeTrailingPathDelimiter(GetDataBaseStoreDir()) +
                                ".ordwell-restore.db"};
  CopyFileReplacing(FileName, Staging.Path, "The copy of the backup");
  CheckOrdwellDataBase(Staging.Path);
  const std::string Saved = WriteDatedBackUp();
  const bool Recording = CloseGlobalDataBase();
  try {
    // An exclusive lock waits for another program's transaction to end and keeps it from
    // starting one while the file changes; that program sees the new file once it opens the
    // database again.
    TSQLiteDatabase Lock(DataBaseFile);
    Lock.ExecSQL("BEGIN EXCLUSIVE");
    MoveFileOver(Staging.Path, DataBaseFile);
  } catch (const std::exception& Error) {
    OpenGlobalDataBase(Recording);
    throw EKFileTransfer(std::string("The database was not replaced: ") + Error.what());
  }
  OpenGlobalDataBase(Recording);
  return Saved;
}

void ReopenDataBase() {
  const bool Recording = CloseGlobalDataBase();
  OpenGlobalDataBase(Recording);
}

bool DataBaseFileMoved() {
  if (!GlobalDataBase) return false;
  int Moved = 0;
  if (sqlite3_file_control(GlobalDataBase->Handle(), "main", SQLITE_FCNTL_HAS_MOVED, &Moved) !=
      SQLITE_OK)
    return false;
  return Moved != 0;
}

void SwitchDataBaseFolder(const std::string& Folder) {
  if (Folder.empty() || Folder.front() != '/')
    throw EKFileTransfer("The folder " + Quoted(Folder) + " is not absolute");
  std::error_code Ec;
  fs::create_directories(Folder, Ec);
  if (!fs::is_directory(Folder, Ec))
    throw EKFileTransfer("The folder " + Quoted(Folder) + " cannot be created");
  if (::access(Folder.c_str(), W_OK | X_OK) != 0)
    throw EKFileTransfer("The folder " + Quoted(Folder) + " cannot be written");
  const std::string File = IncludeTrailingPathDelimiter(Folder) + "ordwell.db";
  if (fs::exists(File, Ec))
    CheckOrdwellDataBase(File);
  else
    CreateDataBase(File);
  const std::string Before = GetDataBaseStoreDir();
  const bool Recording = CloseGlobalDataBase();
  SetDataBaseStoreDir(Folder);
  try {
    OpenGlobalDataBase(Recording);
  } catch (...) {
    SetDataBaseStoreDir(Before);
    OpenGlobalDataBase(Recording);
    throw;
  }
}
