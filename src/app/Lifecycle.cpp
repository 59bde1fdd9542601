#include "app/Lifecycle.h"

#include "base/KeyValueUtility.h"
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
  static bool Done = false;
  if (Done) return;
  Done = true;
  // While the connection is open: the search index is kept for the next start (when one was
  // made and is current), and a preparation still running is waited for.
  if (GlobalDataAccess && GlobalDataBase) GlobalDataAccess->GetSearch()->Keep(*GlobalDataBase);
  CloseDataBase();
  ShutdownSQLiteLibrary();
  GlobalDataAccess.reset();
  CefShutdown();
}
