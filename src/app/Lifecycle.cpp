#include "app/Lifecycle.h"

#include "app/KeyValueUtility.h"
#include "browser/Engine.h"
#include "browser/PumpHook.h"
#include "data/DataBase.h"
#include "data/IDataAccess.h"

void InitialiseModules() {
  InstallPumpHook();
  InitialiseSQLiteLibrary();
  TKCRegistryKeyValue::RootKey.clear();
  TKCRegistryKeyValue::KeyPath = "Software\\Kalvoro\\KeyValue\\";
}

void FinaliseProgram() {
  static bool Done = false;
  if (Done) return;
  Done = true;
  CloseDataBase();
  ShutdownSQLiteLibrary();
  GlobalDataAccess.reset();
  CefShutdown();
}
