/*
 * Tests the SQLite file layer. They cover the store folder setting, how the file name is formed
 * from it, and that asking for the name or opening creates nothing. They check the exact schema
 * that creation makes, that two threads creating at once both succeed, and that opening leaves an
 * existing file byte for byte. Creation runs in one transaction that stops at the first failing
 * statement, and a folder at the file's path is refused. TSchemaReader reads the result through
 * its own read-only connection, apart from the program's GlobalDataBase.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "data/sqlite/DataBase.h"

namespace {

using TColumns = std::vector<std::pair<std::string, std::string>>;

// Reads the file's schema as the sqlite3 shell shows it: the names of the objects in
// sqlite_master, and name and declared type of each column of a table.
class TSchemaReader {
 public:
  // Opens the file read-only with its own handle, so reading the schema can neither create the
  // file nor change it.
  explicit TSchemaReader(const std::string& FileName) {
    sqlite3_open_v2(FileName.c_str(), &FDB, SQLITE_OPEN_READONLY, nullptr);
  }
  ~TSchemaReader() { sqlite3_close(FDB); }

  // Runs SQL and collects one column of every row as text. When the statement fails to prepare,
  // sqlite3_prepare_v2 leaves it null, the loop does not run and the result is empty.
  std::vector<std::string> Strings(const std::string& SQL, int Column = 0) const {
    std::vector<std::string> Result;
    sqlite3_stmt* Statement = nullptr;
    sqlite3_prepare_v2(FDB, SQL.c_str(), -1, &Statement, nullptr);
    while (Statement != nullptr && sqlite3_step(Statement) == SQLITE_ROW) {
      Result.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(Statement, Column)));
    }
    sqlite3_finalize(Statement);
    return Result;
  }

  TColumns Columns(const std::string& Table) const {
    const auto Names = Strings("PRAGMA table_info(" + Table + ")", 1);
    const auto Types = Strings("PRAGMA table_info(" + Table + ")", 2);
    TColumns Result;
    for (std::size_t Index = 0; Index < Names.size(); ++Index) {
      Result.emplace_back(Names[Index], Types[Index]);
    }
    return Result;
  }

 private:
  sqlite3* FDB = nullptr;
};

// The folder is kept exactly as typed, with leading and trailing blanks, under the registry key,
// and it is empty until set.
TEST_F(TSettingsTest, StoreDirIsEmptyUntilSetAndKeptAsGiven) {
  EXPECT_EQ(GetDataBaseStoreDir(), "");
  SetDataBaseStoreDir(" /typed/as is ");
  EXPECT_EQ(GetDataBaseStoreDir(), " /typed/as is ");
  EXPECT_EQ(TKCRegistryKeyValue::GetKeyValue("OrdwellDSK"), " /typed/as is ");
}

// A name only: a folder removed while the program runs is never made again by asking it.
TEST_F(TDataBaseTest, FileNameAddsTheDelimiterAndCreatesNothing) {
  // The name is the folder plus "/ordwell.db". The delimiter is added only when missing, so "…/c"
  // and "…/c/" give the same name.
  const auto Deep = FTemp.Path() / "a" / "b" / "c";
  SetDataBaseStoreDir(Deep.string());
  EXPECT_EQ(GetDataBaseFileName(), Deep.string() + "/ordwell.db");
  EXPECT_FALSE(std::filesystem::exists(FTemp.Path() / "a"));
  SetDataBaseStoreDir(Deep.string() + "/");
  EXPECT_EQ(GetDataBaseFileName(), Deep.string() + "/ordwell.db");
  EXPECT_FALSE(DataBaseExists());
  // Nor does opening: only a start creates the database.
  EXPECT_THROW(OpenDataBase(), ESQLiteException);
  EXPECT_FALSE(std::filesystem::exists(FTemp.Path() / "a"));
  // An empty file is no database yet.
  std::filesystem::create_directories(Deep);
  WriteFile(GetDataBaseFileName(), "");
  EXPECT_FALSE(DataBaseExists());
}

TEST_F(TDataBaseTest, CreatedFileHasExactlyTheDeclaredTablesAndColumns) {
  CreateDataBase(GetDataBaseFileName());
  EXPECT_TRUE(DataBaseExists());
  TSchemaReader Schema(GetDataBaseFileName());
  EXPECT_EQ(Schema.Strings("SELECT type || ' ' || name FROM sqlite_master WHERE type = 'table' "
                           "ORDER BY rowid"),
            (std::vector<std::string>{"table software", "table sqlite_sequence", "table versions",
                                      "table Items", "table OWSystem"}));
  EXPECT_EQ(Schema.Columns("software"), (TColumns{{"ID", "INTEGER"},
                                                  {"SoftwareName", "VARCHAR( 2048 )"},
                                                  {"CreatedTime", "REAL"},
                                                  {"Status", "INTEGER"},
                                                  {"Notes", "VARCHAR( 3072 )"}}));
  EXPECT_EQ(Schema.Columns("versions"), (TColumns{{"ID", "INTEGER"},
                                                  {"SoftwareID", "INTEGER"},
                                                  {"VersionNumber", "INTEGER"},
                                                  {"VersionString", "VARCHAR( 512 )"},
                                                  {"VersionName", "VARCHAR( 2048 )"},
                                                  {"Status", "INTEGER"},
                                                  {"StartTime", "REAL"},
                                                  {"EndTime", "REAL"}}));
  EXPECT_EQ(Schema.Columns("Items"), (TColumns{{"ID", "INTEGER"},
                                               {"SoftwareID", "INTEGER"},
                                               {"VersionID", "INTEGER"},
                                               {"SortDescription", "VARCHAR( 4096 )"},
                                               {"Notes", "VARCHAR( 10240 )"},
                                               {"ItemType", "INTEGER"},
                                               {"Status", "INTEGER"},
                                               {"CreatedTime", "REAL"}}));
  EXPECT_EQ(Schema.Columns("OWSystem"), (TColumns{{"V", "INTEGER"}}));
  // Primary keys with AUTOINCREMENT, and the three status/type defaults of 0.
  EXPECT_EQ(Schema.Strings("SELECT name FROM pragma_table_info('Items') WHERE pk = 1"),
            std::vector<std::string>{"ID"});
  // Items has two defaults, and versions has the third, which is checked in its CREATE text below.
  EXPECT_EQ(Schema.Strings("SELECT name || '=' || dflt_value FROM pragma_table_info('Items') "
                           "WHERE dflt_value IS NOT NULL"),
            (std::vector<std::string>{"ItemType=0", "Status=0"}));
  const std::string Versions =
      Schema.Strings("SELECT sql FROM sqlite_master WHERE name = 'versions'")[0];
  EXPECT_NE(Versions.find("ID INTEGER PRIMARY KEY AUTOINCREMENT"), std::string::npos);
  EXPECT_NE(Versions.find("Status INTEGER DEFAULT ( 0 )"), std::string::npos);
  // Besides the tables, only the three indexes the lists are read through.
  EXPECT_EQ(Schema.Strings("SELECT type || ' ' || name || ' ' || tbl_name FROM sqlite_master "
                           "WHERE type != 'table' ORDER BY name"),
            (std::vector<std::string>{"index ItemRowsOfVersion Items", "index ItemsOfVersion Items",
                                      "index VersionsOfSoftware versions"}));
}

// Two programs started at once both find no database and both create it: one makes the
// tables, the other finds them made; neither fails and the file holds one set.
TEST_F(TDataBaseTest, TwoProgramsCreatingTheDataBaseAtOnceBothSucceed) {
  // Twenty rounds, each on a new file, make it likely that the two creations overlap. Each thread
  // writes only its own slot in Failures, and an empty slot means that thread succeeded.
  for (int Round = 0; Round < 20; ++Round) {
    const std::string Path = (FTemp.Path() / ("race" + std::to_string(Round) + ".db")).string();
    std::vector<std::string> Failures(2);
    std::vector<std::thread> Programs;
    for (std::string& Failure : Failures)
      Programs.emplace_back([&Path, &Failure] {
        try {
          CreateDataBase(Path);
        } catch (const std::exception& Error) {
          Failure = Error.what();
        }
      });
    for (std::thread& Program : Programs) Program.join();
    EXPECT_EQ(Failures, std::vector<std::string>(2)) << "round " << Round;
    // A count of 4 means each of the four tables exists once; sqlite_master cannot hold two tables
    // with the same name.
    EXPECT_EQ(::QueryInt(Path,
                         "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                         "('software', 'versions', 'Items', 'OWSystem')"),
              4);
  }
}

// The file is made with a foreign table, not the program's schema. The bytes are compared before
// and after open, read and close, so opening must neither run creation nor write anything.
TEST_F(TDataBaseTest, OpenDataBaseLeavesAnExistingFileAsItWas) {
  {
    sqlite3* DB = nullptr;
    sqlite3_open(GetDataBaseFileName().c_str(), &DB);
    sqlite3_exec(DB, "CREATE TABLE other (x); INSERT INTO other VALUES (42);", nullptr, nullptr,
                 nullptr);
    sqlite3_close(DB);
  }
  const std::string Before = ReadFile(GetDataBaseFileName());
  EXPECT_TRUE(DataBaseExists());
  OpenDataBase();
  // OpenDataBase sets GlobalDataBase and CloseDataBase clears it.
  ASSERT_TRUE(GlobalDataBase);
  EXPECT_EQ(GlobalDataBase->GetTableString("SELECT x FROM other"), "42");
  CloseDataBase();
  EXPECT_FALSE(GlobalDataBase);
  EXPECT_EQ(ReadFile(GetDataBaseFileName()), Before);
}

// A versions table made beforehand makes the creation fail, and the error names it. The software
// table is created before versions, so finding only "versions" afterwards shows that the
// statements before the failure were rolled back.
TEST_F(TDataBaseTest, CreateStopsAtTheFirstFailingStatement) {
  {
    sqlite3* DB = nullptr;
    sqlite3_open(GetDataBaseFileName().c_str(), &DB);
    sqlite3_exec(DB, "CREATE TABLE versions (x)", nullptr, nullptr, nullptr);
    sqlite3_close(DB);
  }
  try {
    CreateDataBase(GetDataBaseFileName());
    FAIL() << "no error raised";
  } catch (const ESQLiteException& Error) {
    EXPECT_NE(std::string(Error.what()).find("table versions already exists"), std::string::npos);
  }
  // The creation is one transaction: nothing of it is left beside the table that was there.
  TSchemaReader Schema(GetDataBaseFileName());
  EXPECT_EQ(Schema.Strings("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
            (std::vector<std::string>{"versions"}));
}

// A folder at the file's path is not taken for a database. Creation fails with the message "Failed
// to open database", the quoted path, " : " and SQLite's own text.
TEST_F(TDataBaseTest, AFolderNamedLikeTheFileIsNoDatabase) {
  std::filesystem::create_directories(GetDataBaseFileName());
  EXPECT_FALSE(DataBaseExists());
  try {
    CreateDataBase(GetDataBaseFileName());
    FAIL() << "no error raised";
  } catch (const ESQLiteException& Error) {
    EXPECT_EQ(std::string(Error.what()), "Failed to open database \"" + GetDataBaseFileName() +
                                             "\" : unable to open database file");
  }
}

}  // namespace
