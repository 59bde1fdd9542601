// The ordwell executable: everything lives in the libraries.
#include "app/OrdwellMain.h"

int main(int argc, char** argv) {
  return OrdwellMain(argc, argv);
}
