#include "app/Init.h"

#include <filesystem>
#include <system_error>

#include "base/KeyValueUtility.h"
#include "data/DataBase.h"

const char* const OrdwellKeyPath = "Software\\Kalvoro\\Ordwell\\KeyValue\\";
const char* const FirstRunKey = "OrdwellFR";

bool TKCInit::IsFirstRun() {
  const bool Existed = TKCRegistryKeyValue::HasKey(FirstRunKey);
  if (!Existed) TKCRegistryKeyValue::SetKeyValue(FirstRunKey, "True", true);
  return !Existed;
}

bool TKCInit::CheckHaveDataBase(bool CanCreate) {
  const bool Existed = DataBaseExists();
  if (!Existed && CanCreate) CreateDataBase(GetDataBaseFileName());
  return Existed;
}

void TKCInit::CreateDataBaseControl() {
  OpenDataBase();
  // SQLite opens any file lazily; reading the schema now turns a file that is not a
  // database into a start-up error instead of a failure in the first page.
  GlobalDataBase->GetTableString("SELECT count(*) FROM sqlite_master");
}

void InitEnvironment(const TAskDataBaseStoreDir& AskDataBaseStoreDir) {
  TKCRegistryKeyValue::KeyPath = OrdwellKeyPath;
  const bool FirstRun = TKCInit::IsFirstRun();
  // On the first run the folder is asked for whatever "OrdwellDSK" holds.
  if (FirstRun || GetDataBaseStoreDir().empty()) {
    const std::string Dir = AskDataBaseStoreDir();
    // A folder that cannot be created shows up when the database cannot be created.
    std::error_code Ignored;
    std::filesystem::create_directories(Dir, Ignored);
    SetDataBaseStoreDir(Dir);
  }
  TKCInit::CheckHaveDataBase(true);
  TKCInit::CreateDataBaseControl();
}
