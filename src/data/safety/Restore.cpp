#include "data/safety/Restore.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <system_error>

#include "base/AsciiText.h"
#include "base/PathUtility.h"
#include "base/ReplaceFile.h"
#include "data/db/DbError.h"
#include "data/records/Repository.h"
#include "data/safety/AutoBackUp.h"
#include "data/sqlite/DataBase.h"
#include "data/sqlite/SQLiteBackup.h"
#include "data/sqlite/SQLiteTable.h"

namespace fs = std::filesystem;

namespace {

const char* const BackupSchema = "Backup";
// The whole numbers the program keeps (callers keep the low 32 bits), and its IDs.
const char* const Int32Range = "BETWEEN -2147483648 AND 2147483647";
const char* const IdRange = "BETWEEN 1 AND 2147483647";

struct TKTColumn {
  std::string Name;
  std::string Type;
};

std::vector<TKTColumn> Columns(TSQLiteDatabase& DataBase, const std::string& Schema,
                               const std::string& Table) {
  std::vector<TKTColumn> Result;
  auto Rows = DataBase.GetTable("PRAGMA \"" + Schema + "\".table_info(\"" + Table + "\")");
  for (; !Rows->Eof(); Rows->Next())
    Result.push_back({Rows->FieldAsString(1), Rows->FieldAsString(2)});
  return Result;
}

bool Contains(const std::vector<TKTColumn>& Columns, const std::string& Name) {
  for (const TKTColumn& Each : Columns) {
    if (SameTextAscii(Each.Name, Name)) return true;
  }
  return false;
}

bool Contains(const std::vector<std::string>& Names, const std::string& Name) {
  for (const std::string& Each : Names) {
    if (SameTextAscii(Each, Name)) return true;
  }
  return false;
}

// The program's tables (in the order they are created) and indexes, made where they can be
// read.
struct TKTModel {
  TSQLiteDatabase DataBase{":memory:"};
  std::vector<std::string> Tables;
  std::vector<std::string> Indexes;
  TKTModel() {
    CreateSchema(DataBase);
    auto Rows = DataBase.GetTable(
        "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY rowid");
    for (; !Rows->Eof(); Rows->Next())
      (Rows->FieldAsString(0) == "table" ? Tables : Indexes).push_back(Rows->FieldAsString(1));
  }
};

// Schema's tables and columns compared with the program's; raises what is missing. The
// columns the program does not have are added to Extra.
void CheckTables(TSQLiteDatabase& File, const std::string& Schema, const std::string& Name,
                 TKTModel& Model, std::vector<std::string>* Extra = nullptr) {
  for (const std::string& Table : Model.Tables) {
    File.AddParamText(":Name", Table);
    const std::string Type = File.GetTableString(
        "SELECT type FROM \"" + Schema + "\".sqlite_master WHERE name = :Name COLLATE NOCASE");
    const std::vector<TKTColumn> Have = Columns(File, Schema, Table);
    if (Type != "table" || Have.empty())
      throw EKFileTransfer(Name + " is not an Ordwell database: it has no table " + Quoted(Table));
    const std::vector<TKTColumn> Want = Columns(Model.DataBase, "main", Table);
    for (const TKTColumn& Column : Want) {
      if (!Contains(Have, Column.Name))
        throw EKFileTransfer(Name + " is not an Ordwell database: its table " + Quoted(Table) +
                             " has no column " + Quoted(Column.Name));
    }
    if (Extra == nullptr) continue;
    for (const TKTColumn& Column : Have) {
      if (!Contains(Want, Column.Name))
        Extra->push_back("column " + Quoted(Column.Name) + " of table " + Quoted(Table));
    }
  }
}

// What of the backup's schema an Ordwell database does not hold: triggers, views, other
// tables and indexes. The program's own indexes are made anew.
void ListForeignObjects(TSQLiteDatabase& Staging, const TKTModel& Model,
                        std::vector<std::string>& LeftOut) {
  auto Rows = Staging.GetTable("SELECT type, name FROM \"" + std::string(BackupSchema) +
                               "\".sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                               "ORDER BY rowid");
  for (; !Rows->Eof(); Rows->Next()) {
    const std::string Type = Rows->FieldAsString(0);
    const std::string Object = Rows->FieldAsString(1);
    if ((Type == "table" && Contains(Model.Tables, Object)) ||
        (Type == "index" && Contains(Model.Indexes, Object)))
      continue;
    LeftOut.push_back(Type + " " + Quoted(Object));
  }
}

// Copies one table's declared columns, and nothing else, into the staging database's own
// table, whose column types decide how each value is stored.
void CopyTable(TSQLiteDatabase& Staging, const std::string& Table, const std::string& Name) {
  std::string Into;
  std::string Select;
  for (const TKTColumn& Column : Columns(Staging, "main", Table)) {
    const std::string C = "\"" + Column.Name + "\"";
    Into += (Into.empty() ? "" : ", ") + C;
    // A row without an ID would be given a new one: 'none' is no ID, so it is refused.
    Select +=
        (Select.empty() ? "" : ", ") + (Column.Name == "ID" ? "ifnull(" + C + ", 'none')" : C);
  }
  try {
    Staging.ExecSQL("INSERT INTO main.\"" + Table + "\" (" + Into + ") SELECT " + Select +
                    " FROM \"" + BackupSchema + "\".\"" + Table + "\"");
  } catch (const ESQLiteException& Error) {
    if ((Error.ErrorCode() & 0xff) == dcMismatch)
      throw EKFileTransfer(Name + " cannot be restored: its table " + Quoted(Table) +
                           " has a row whose ID is no whole number");
    if ((Error.ErrorCode() & 0xff) == dcConstraint)
      throw EKFileTransfer(Name + " cannot be restored: its table " + Quoted(Table) +
                           " has two rows with the same ID");
    throw;
  }
}

// Refuses, naming it, the first value of Table the program cannot show: an ID outside 1 to
// 2^31-1, an integer column holding what is no whole number of 32 bits, a time that is no
// number. One pass over the table.
void CheckValues(TSQLiteDatabase& Staging, const std::string& Table, const std::string& Name) {
  std::string Which;
  std::string Value;
  std::string Any;
  for (const TKTColumn& Column : Columns(Staging, "main", Table)) {
    const std::string C = "\"" + Column.Name + "\"";
    std::string Wrong;
    if (Column.Name == "ID")
      Wrong = C + " NOT " + IdRange;
    else if (Column.Type.find("INT") != std::string::npos)
      Wrong = C + " IS NOT NULL AND (typeof(" + C + ") <> 'integer' OR " + C + " NOT " +
              Int32Range + ")";
    else if (Column.Type == "REAL")
      Wrong = C + " IS NOT NULL AND typeof(" + C + ") <> 'real'";
    else
      continue;
    Which += " WHEN " + Wrong + " THEN '" + Column.Name + "'";
    Value += " WHEN " + Wrong + " THEN quote(" + C + ")";
    Any += (Any.empty() ? "(" : " OR (") + Wrong + ")";
  }
  if (Any.empty()) return;
  auto Row = Staging.GetTable("SELECT rowid, CASE" + Which + " END, CASE" + Value +
                              " END FROM main.\"" + Table + "\" WHERE " + Any + " LIMIT 1");
  if (Row->Eof()) return;
  const std::string Column = Row->FieldAsString(1);
  const std::string Shown = Row->FieldAsString(2);
  if (Column == "ID")
    throw EKFileTransfer(Name + " cannot be restored: its table " + Quoted(Table) + " has the ID " +
                         Shown + ", beyond the IDs Ordwell can show (1 to 2147483647)");
  const bool Time = Column.ends_with("Time");
  throw EKFileTransfer(Name + " cannot be restored: in its table " + Quoted(Table) +
                       ", the row with ID " + Row->FieldAsString(0) + " holds " + Shown +
                       " in column " + Quoted(Column) + ", which Ordwell cannot show (" +
                       (Time ? "no number" : "no whole number of 32 bits") + ")");
}

// New rows are numbered on from where the backup's numbering stopped, as in the file itself.
void CopySequences(TSQLiteDatabase& Staging) {
  const std::string Backup = "\"" + std::string(BackupSchema) + "\"";
  if (Staging.GetTableString("SELECT count(*) FROM " + Backup +
                             ".sqlite_master WHERE type = 'table' AND name = "
                             "'sqlite_sequence'") == "0")
    return;
  Staging.ExecSQL(
      "INSERT INTO main.sqlite_sequence (name, seq) SELECT t.name, max(b.seq) FROM "
      "main.sqlite_master t JOIN " +
      Backup +
      ".sqlite_sequence b ON b.name = t.name COLLATE NOCASE WHERE t.type = 'table' AND "
      "typeof(b.seq) = 'integer' AND b.seq > 0 GROUP BY t.name");
}

void CheckSequences(TSQLiteDatabase& Staging, const std::string& Name) {
  auto Row =
      Staging.GetTable("SELECT name, seq FROM main.sqlite_sequence WHERE seq <> 0 AND seq NOT " +
                       std::string(IdRange) + " LIMIT 1");
  if (!Row->Eof())
    throw EKFileTransfer(Name + " cannot be restored: its table " + Quoted(Row->FieldAsString(0)) +
                         " numbers its next rows after " + Row->FieldAsString(1) +
                         ", beyond the IDs Ordwell can show (1 to 2147483647)");
}

// Fills Staging, a new database with the program's tables, with the rows of the attached
// backup's four tables, checked whole (PRAGMA quick_check) in the same read transaction, and
// makes the program's indexes. The backup's own indexes are never carried, so whether they
// agree with its tables (what integrity_check adds, at several times the cost) does not
// matter; every page the rows are read from is checked. What the backup holds beyond that is
// named in LeftOut.
void FillStaging(TSQLiteDatabase& Staging, const std::string& Name,
                 std::vector<std::string>& LeftOut) {
  TKTModel Model;
  Staging.ExecSQL("BEGIN");
  const std::string Integrity =
      Staging.GetTableString("PRAGMA \"" + std::string(BackupSchema) + "\".quick_check");
  if (Integrity != "ok") throw EKFileTransfer(Name + " is damaged: " + Integrity);
  CheckTables(Staging, BackupSchema, Name, Model, &LeftOut);
  ListForeignObjects(Staging, Model, LeftOut);
  CopySequences(Staging);
  for (const std::string& Table : Model.Tables) {
    CopyTable(Staging, Table, Name);
    CheckValues(Staging, Table, Name);
  }
  CheckSequences(Staging, Name);
  Staging.ExecSQL("COMMIT");
  Staging.ExecSQL("DETACH \"" + std::string(BackupSchema) + "\"");
  // Made once the rows are in: faster than row by row.
  CreateIndexes(Staging);
}

// The backup as SQLite reads it without writing anything beside the user's file. A file in
// rollback-journal mode is read where it is, read-only. One with a -wal file, or marked for
// WAL, is read with its WAL, which needs a -shm file beside it: it is copied with its -wal
// into the database folder, and the copy is read and then removed.
class TKTReadableBackup {
 public:
  TKTReadableBackup(const std::string& FileName, const std::string& Folder) : FPath(FileName) {
    std::error_code Ec;
    const bool HasWal = fs::exists(FileName + "-wal", Ec);
    if (!HasWal && !MarkedForWal(FileName)) return;
    // Named as the program's temporaries are, so a killed restore's copy is swept away.
    FCopy = TemporaryFileName(Folder, "restor");
    RemoveCopy();
    try {
      fs::copy_file(FileName, FCopy);
      if (HasWal) fs::copy_file(FileName + "-wal", FCopy + "-wal");
    } catch (const fs::filesystem_error& Error) {
      RemoveCopy();
      throw EKFileTransfer("The backup " + Quoted(FileName) +
                           " cannot be copied beside the database: " + Error.code().message());
    }
    FPath = FCopy;
  }
  ~TKTReadableBackup() { RemoveCopy(); }
  TKTReadableBackup(const TKTReadableBackup&) = delete;
  TKTReadableBackup& operator=(const TKTReadableBackup&) = delete;
  const std::string& Path() const { return FPath; }

 private:
  // The file format's write and read versions (bytes 18 and 19) are 2 in WAL mode.
  static bool MarkedForWal(const std::string& FileName) {
    std::ifstream In(FileName, std::ios::binary);
    char Header[20] = {};
    In.read(Header, sizeof Header);
    return In && (Header[18] == 2 || Header[19] == 2);
  }
  void RemoveCopy() const {
    if (FCopy.empty()) return;
    std::error_code Ignored;
    for (const char* Suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(FCopy + Suffix, Ignored);
  }

  std::string FPath;
  std::string FCopy;
};

void CheckReadableFile(const std::string& FileName) {
  const std::string Name = Quoted(FileName);
  std::error_code Ec;
  if (!fs::exists(FileName, Ec)) throw EKFileTransfer("The file " + Name + " does not exist");
  if (!fs::is_regular_file(FileName, Ec)) throw EKFileTransfer(Name + " is not a file");
  if (::access(FileName.c_str(), R_OK) != 0)
    throw EKFileTransfer("The file " + Name + " cannot be read");
}

}  // namespace

void CheckOrdwellDataBase(const std::string& FileName) {
  const std::string Name = Quoted(FileName);
  CheckReadableFile(FileName);
  try {
    TSQLiteDatabase File(FileName, TSQLiteOpenMode::ReadOnly);
    const std::string Integrity = File.GetTableString("PRAGMA integrity_check");
    if (Integrity != "ok") throw EKFileTransfer(Name + " is damaged: " + Integrity);
    TKTModel Model;
    CheckTables(File, "main", Name, Model);
  } catch (const EKFileTransfer&) {
    throw;
  } catch (const std::exception& Error) {
    throw EKFileTransfer(Name + " is not an intact SQLite database: " + Error.what());
  }
}

namespace {

// SQLite's own page size when the restored content goes elsewhere than into a file.
constexpr int DefaultPageSize = 4096;

std::unique_ptr<TSQLiteDatabase> Stage(const std::string& FileName, int PageSize,
                                       std::vector<std::string>& LeftOut) {
  const std::string Name = Quoted(FileName);
  CheckReadableFile(FileName);
  const std::string Folder = IncludeTrailingPathDelimiter(GetDataBaseStoreDir());
  // What is restored is built anew from the backup's rows in a database of its own, never
  // the backup's file itself: nothing but the program's tables, columns and indexes gets in.
  auto Staging = std::make_unique<TSQLiteDatabase>("", TSQLiteOpenMode::Scratch);
  // A database in WAL mode takes a copy of its own page size only.
  // A pragma takes no parameters: the number is written in decimal.
  Staging->ExecSQL(FormatStatement("PRAGMA page_size = %d", {PageSize}));
  // A scratch database needs no journal: it is thrown away on any failure.
  Staging->GetTableString("PRAGMA journal_mode = OFF");
  Staging->ExecSQL("PRAGMA cache_size = -16384");
  CreateTables(*Staging);
  const TKTReadableBackup Backup(FileName, Folder);
  try {
    Staging->AttachReadOnly(Backup.Path(), BackupSchema);
    FillStaging(*Staging, Name, LeftOut);
  } catch (const EKFileTransfer&) {
    throw;
  } catch (const std::exception& Error) {
    throw EKFileTransfer(Name + " is not an intact SQLite database: " + Error.what());
  }
  return Staging;
}

}  // namespace

std::unique_ptr<TSQLiteDatabase> StageRestore(const std::string& FileName, TSQLiteDatabase& Live,
                                              std::vector<std::string>& LeftOut) {
  if (IsDataBaseFile(FileName))
    throw EKFileTransfer(Quoted(FileName) + " is the database in use: there is nothing to restore");
  return Stage(FileName, ToInt32(Live.GetTable("PRAGMA page_size")->FieldAsInteger(0)), LeftOut);
}

std::unique_ptr<TSQLiteDatabase> StageRestore(const std::string& FileName,
                                              std::vector<std::string>& LeftOut) {
  return Stage(FileName, DefaultPageSize, LeftOut);
}

std::string LeftOutText(const std::vector<std::string>& LeftOut) {
  if (LeftOut.empty()) return "";
  std::string Text = "Left out, as no part of an Ordwell database: ";
  for (std::size_t Index = 0; Index < LeftOut.size(); ++Index)
    Text += (Index == 0 ? "" : ", ") + LeftOut[Index];
  return Text;
}
