// The ordwell-window program: the main window; `ordwell` starts it.
#include "app/OrdwellMain.h"

int main(int argc, char** argv) {
  return OrdwellMain(argc, argv);
}
