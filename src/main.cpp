// The ordwell program: the command line, and the window by handing over to ordwell-window.
#include "app/CommandLineMain.h"

int main(int argc, char** argv) {
  return OrdwellCommandLineMain(argc, argv);
}
