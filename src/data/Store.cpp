#include "data/Store.h"

#include <glib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "base/PathUtility.h"
#include "data/DataAccess.h"
#include "data/safety/AutoBackUp.h"
#include "data/safety/Restore.h"
#include "data/sqlite/DataBase.h"
#include "data/sqlite/SQLiteBackup.h"
#include "data/undo/UndoDataAccess.h"

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& Path) {
  return "\"" + Path + "\"";
}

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

std::string RestoreDataBase(const std::string& FileName, std::vector<std::string>* LeftOut) {
  TSQLiteDatabase Live(GetDataBaseFileName(), TSQLiteOpenMode::ReadWrite);
  std::vector<std::string> Dropped;
  const auto Staging = StageRestore(FileName, Live, Dropped);
  // Rotation must not take the backup being restored: it may be the oldest one. A damaged
  // database is saved as it is: it is what a restore mends.
  std::string Damage;
  const std::string Saved = WriteDatedBackUp(FileName, &Damage);
  if (!Damage.empty())
    g_warning("The database replaced by the restore was damaged: %s", Damage.c_str());
  const bool Recording = CloseGlobalDataBase();
  try {
    // Written into the database under its own locks, in one transaction: another program
    // that has it open sees the old content or the restored one, and goes on with the file.
    CopyDataBase(*Staging, Live);
  } catch (const std::exception& Error) {
    OpenGlobalDataBase(Recording);
    throw EKFileTransfer(std::string("The database was not replaced: ") + Error.what());
  }
  OpenGlobalDataBase(Recording);
  if (LeftOut != nullptr) *LeftOut = std::move(Dropped);
  return Saved;
}

void ReopenDataBase() {
  const bool Recording = CloseGlobalDataBase();
  OpenGlobalDataBase(Recording);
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
