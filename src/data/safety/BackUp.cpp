#include "data/safety/BackUp.h"

#include <filesystem>
#include <string_view>

#include "base/ReplaceFile.h"
#include "data/safety/CopyContent.h"
#include "data/sqlite/DataBase.h"
#include "data/sqlite/SQLiteBackup.h"
#include "data/sqlite/SQLiteTable.h"

namespace fs = std::filesystem;

namespace {

// One committed state of the database written into File's temporary file and checked, before
// it may take the target's place: another program may be writing meanwhile.
void WriteSnapshot(const std::string& DataBaseFile, TKCReplaceFile& File, std::string* Damage) {
  {
    TSQLiteDatabase Source(DataBaseFile, TSQLiteOpenMode::ReadWrite);
    if (!ReadDataBaseFile(Source, [&](std::string_view Bytes) { File.Write(Bytes); })) {
      // In WAL mode the file alone is not the database. SQLite's copy is marked for WAL like
      // its source; a backup is one plain file again.
      TSQLiteDatabase Copy(File.TempName(), TSQLiteOpenMode::ReadWrite);
      CopyDataBase(Source, Copy);
      Copy.GetTableString("PRAGMA journal_mode=DELETE");
    }
  }
  TSQLiteDatabase Copy(File.TempName(), TSQLiteOpenMode::ReadOnly);
  std::string Check;
  try {
    Check = Copy.GetTableString("PRAGMA quick_check");
  } catch (const std::runtime_error& Error) {
    // Damage can stop the check itself ("database disk image is malformed").
    Check = Error.what();
  }
  if (Check != "ok" && Damage != nullptr) {
    *Damage = Check;
    return;
  }
  if (Check != "ok")
    throw EKFileTransfer("The database " + Quoted(DataBaseFile) +
                         " is damaged, so it was not backed up: " + Check);
}

// A server's content as an ordinary database file, restorable anywhere: its tables, rows and
// indexes as the program makes them, read in one transaction of the server.
void WriteServerCopy(const std::string& Target) {
  try {
    TKCReplaceFile File(Target, "The backup file");
    // The data of a team, on this user's disk: for this user alone.
    File.SetPrivate();
    {
      TSQLiteDatabase Copy(File.TempName(), TSQLiteOpenMode::ReadWrite);
      CreateTables(Copy);
      CopyContent(*GlobalDataBase, Copy);
      CreateIndexes(Copy);
    }
    File.Commit();
  } catch (const EKFileTransfer&) {
    throw;
  } catch (const std::runtime_error& Error) {
    throw EKFileTransfer(Error.what());
  }
}

}  // namespace

void BackUpDataBase(const std::string& Target, bool AllowReplace, std::string* Damage) {
  if (Damage != nullptr) Damage->clear();
  CheckTransferTarget(Target, AllowReplace, "backup");
  if (ServerDataBaseOpen()) {
    WriteServerCopy(Target);
    return;
  }
  const fs::path Source(GetDataBaseFileName());
  std::error_code Ec;
  if (!fs::is_regular_file(Source, Ec))
    throw EKFileTransfer("The database file " + Quoted(Source) + " does not exist");
  try {
    TKCReplaceFile File(Target, "The backup file");
    // A backup is as private as the database it copies.
    File.SetModeFrom(Source);
    WriteSnapshot(Source, File, Damage);
    File.Commit();
  } catch (const EKFileTransfer&) {
    throw;
  } catch (const std::runtime_error& Error) {
    throw EKFileTransfer(Error.what());
  }
}
