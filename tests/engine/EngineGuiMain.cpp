// GUI tests run in a real window with the real WebKitGTK engine (under xvfb-run).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "engine/Engine.h"
#include "engine/PumpHook.h"
#include "engine/webkit/WebKitEngine.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no display; running them does.
  bool HaveDisplay = gtk_init_check(&argc, &argv);
  CefUseWebKitEngine();
  InstallPumpHook();
  if (!HaveDisplay && !::testing::GTEST_FLAG(list_tests)) {
    fprintf(stderr, "no display: run under xvfb-run -a\n");
    return 1;
  }
  int Result = RUN_ALL_TESTS();
  CefShutdown();
  return Result;
}
