// Fixtures shared by the data-store tests: a temporary folder that holds the settings
// (XDG_CONFIG_HOME), the data home and the database, so no test touches the user's files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "data/sqlite/DataBase.h"
#include "support/Files.h"
#include "support/SQLiteQuery.h"
#include "support/SettingsFixture.h"

// A database folder in the settings, and helpers that read the file with a connection of
// their own, as a user with the sqlite3 shell would.
class TDataBaseTest : public TSettingsTest {
 protected:
  void SetUp() override {
    TSettingsTest::SetUp();
    SetDataBaseStoreDir((FTemp.Path() / "store").string() + "/");
    std::filesystem::create_directories(FTemp.Path() / "store");
  }
  void TearDown() override { CloseDataBase(); }

  // A new database with the schema (in the stored folder, made when missing), opened as
  // GlobalDataBase.
  void OpenNewDataBase() {
    std::filesystem::create_directories(GetDataBaseStoreDir());
    CreateDataBase(GetDataBaseFileName());
    OpenDataBase();
  }

  // SQL's first value, read from the database file with a connection of its own.
  std::int64_t QueryInt(const std::string& SQL) const {
    return ::QueryInt(GetDataBaseFileName(), SQL);
  }
};

#include "data/DataAccess.h"

// A new database opened as GlobalDataBase, and the repositories of one aggregate.
class TRepositoryTest : public TDataBaseTest {
 protected:
  void SetUp() override {
    TDataBaseTest::SetUp();
    OpenNewDataBase();
  }
  IKISoftwares& Softwares() { return *FAccess.GetSoftwares(); }
  IKIVersions& Versions() { return *FAccess.GetVersions(); }
  IKIItems& Items() { return *FAccess.GetItems(); }

  static TKTSoftware MakeSoftware(const std::string& Name, std::int32_t ID = 0) {
    TKTSoftware Software;
    Software.ID = ID;
    Software.SoftwareName = Name;
    Software.Notes = "Notes of " + Name;
    Software.CreatedTime = 45000.5;
    Software.Status = stProcessing;
    return Software;
  }
  static TKTVersion MakeVersion(const std::string& VersionString, std::int32_t ID = 0) {
    TKTVersion Version;
    Version.ID = ID;
    Version.VersionNumber = 7;
    Version.VersionString = VersionString;
    Version.VersionName = "Name " + VersionString;
    Version.Status = stFinished;
    Version.StartTime = 45000.25;
    Version.EndTime = 45010.75;
    return Version;
  }
  static TKTItem MakeItem(const std::string& Description, TKTItemType ItemType,
                          TKTStatus Status = stWaiting) {
    TKTItem Item;
    Item.SortDescription = Description;
    Item.Notes = "Notes: " + Description;
    Item.ItemType = ItemType;
    Item.Status = Status;
    Item.CreatedTime = 45001.125;
    return Item;
  }

  // Products 1 to Count, for versions to belong to.
  void AddProducts(int Count) {
    for (int Number = 1; Number <= Count; ++Number) {
      Softwares().InsertSoftware(MakeSoftware("Product " + std::to_string(Number)));
    }
  }
  // A version for SoftwareID (which must exist), and its ID.
  std::int32_t AddVersionTo(std::int32_t SoftwareID, const std::string& VersionString) {
    EXPECT_EQ(Versions().InsertVersion(SoftwareID, MakeVersion(VersionString)), 0);
    return std::stoi(GlobalDataBase->GetTableString("SELECT max(ID) FROM versions"));
  }
  // An item row whose owners need not exist, as files written before the repository checked
  // them may hold.
  void AddLooseItem(std::int32_t SoftwareID, std::int32_t VersionID, const std::string& Description,
                    TKTItemType ItemType) {
    GlobalDataBase->ExecSQL(
        "INSERT INTO Items(SoftwareID,VersionID,SortDescription,Notes,ItemType,Status,"
        "CreatedTime) VALUES(" +
        std::to_string(SoftwareID) + "," + std::to_string(VersionID) + ",'" + Description +
        "',''," + std::to_string(ItemType) + ",0,45001.125)");
  }

  // Every row of Table as the file holds it.
  std::string DumpTable(const std::string& Table) const {
    return ::DumpRows(GetDataBaseFileName(), Table);
  }

  TKCDataAccess FAccess;
};

#include "data/postgres/PgConnection.h"
#include "support/PgFixture.h"

// The repositories on the database file and on a server: the server's case works on a
// database of its own in place of the file, through GlobalDataBase as the file's does.
class TRepositoryOnBothTest : public TKBothStoresOn<TRepositoryTest> {
 protected:
  void SetUp() override {
    TKBothStoresOn<TRepositoryTest>::SetUp();
    if (IsSkipped() || HasFatalFailure() || !OnServer()) return;
    GlobalDataBase = std::make_unique<TPgConnection>(Uri());
  }

  // SQL's first value, read with a connection of its own, as another program would.
  std::int64_t QueryInt(const std::string& SQL) const {
    if (!OnServer()) return TRepositoryTest::QueryInt(SQL);
    return std::stoll(TPgConnection(Uri()).GetTableString(SQL));
  }
  // Every row of Table in ID order, a line each, its values apart by "|"; read with a
  // connection of its own.
  std::string DumpTable(const std::string& Table) const {
    if (!OnServer()) return TRepositoryTest::DumpTable(Table);
    TPgConnection Other(Uri());
    std::string Text;
    const auto Rows = Other.GetTable("SELECT * FROM " + Table + " ORDER BY ID");
    for (; !Rows->Eof(); Rows->Next()) {
      for (int Column = 0; Column < Rows->ColumnCount(); ++Column)
        Text += Rows->FieldAsString(Column) + "|";
      Text += "\n";
    }
    return Text;
  }
};
