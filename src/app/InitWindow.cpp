// The window's start-up asks for a missing folder with the folder dialog; the command line
// never does, so this lives apart from the GTK-free start-up.
#include "app/Init.h"
#include "ui/SelectDataBaseStorePath.h"

void InitEnvironment() {
  InitEnvironment(&SelectDatabaseStoreDir);
}
