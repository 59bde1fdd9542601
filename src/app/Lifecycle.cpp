#include "app/Lifecycle.h"

#include <sqlite3.h>

#include "app/KeyValueUtility.h"
#include "browser/Engine.h"
#include "browser/PumpHook.h"
#include "data/DataBase.h"
#include "data/IDataAccess.h"

void InitialiseModules() {
  InstallPumpHook();
  sqlite3_initialize();
  TKCRegistryKeyValue::RootKey.clear();
  TKCRegistryKeyValue::KeyPath = "Software\\Kalvoro\\KeyValue\\";
}

void FinaliseProgram() {
  static bool Done = false;
  if (Done) return;
  Done = true;
  CloseDataBase();
  sqlite3_shutdown();
  GlobalDataAccess.reset();
  CefShutdown();
}
