// The main of every GUI test program: one GTK application with the real WebKitGTK engine and
// the pump hook, as the program runs them (under xvfb-run).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/PumpHook.h"
#include "engine/webkit/WebKitEngine.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (at build time) needs no display.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  // Settings that GTK's own dialogs keep (the file chooser's) stay in the test process.
  setenv("GSETTINGS_BACKEND", "memory", 1);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run under xvfb-run -a\n");
    return 1;
  }
  InstallPumpHook();
  sqlite3_initialize();
  auto Application =
      Gtk::Application::create("com.kalvoro.Ordwell.GuiTests", Gio::APPLICATION_NON_UNIQUE);
  Application->register_application();
  CefUseWebKitEngine();
  const int Result = RUN_ALL_TESTS();
  CefShutdown();
  return Result;
}
