// The window's start-up asks for the folder with the folder dialog; the command line never
// asks, so this lives apart from the GTK-free start-up.
#include "app/Init.h"
#include "data/safety/AutoBackUp.h"
#include "data/sqlite/DataBase.h"
#include "ui/SelectDataBaseStorePath.h"

namespace {

std::string AskWithTheStoredFolderOffered() {
  const std::string Stored = GetDataBaseStoreDir();
  return SelectDatabaseStoreDir(Stored.empty() ? DefaultDatabaseStoreDir() : Stored);
}

}  // namespace

void InitEnvironment(TKTFolderChoice Choice) {
  if (Choice == TKTFolderChoice::fcAlways)
    InitEnvironment(&AskWithTheStoredFolderOffered, Choice);
  else
    InitEnvironment([] { return SelectDatabaseStoreDir(); }, Choice);
  SweepDataBaseFolders();
}
