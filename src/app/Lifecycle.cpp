/*
 * Brings the process-wide modules up at start and tears them down in a fixed order at exit.
 */
#include "app/Lifecycle.h"

#include "base/KeyValueUtility.h"
#include "data/Store.h"
#include "data/records/IDataAccess.h"
#include "data/search/Search.h"
#include "data/sqlite/DataBase.h"
#include "engine/Engine.h"
#include "engine/PumpHook.h"

void InitialiseModules() {
  InstallPumpHook();
  InitialiseSQLiteLibrary();
  TKCRegistryKeyValue::RootKey.clear();
  TKCRegistryKeyValue::KeyPath = "Software\\Kalvoro\\KeyValue\\";
}

void FinaliseProgram() {
  // A static flag makes repeat calls return at once.
  static bool Done = false;
  if (Done) return;
  Done = true;
  DataStore().CloseConnection();
  ShutdownSQLiteLibrary();
  DataStore().ReleaseDataAccess();
  CefShutdown();
}
