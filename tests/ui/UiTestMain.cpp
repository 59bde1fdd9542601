// The GUI tests run in one GTK application with the real WebKit engine, as the program does.
#include <gtest/gtest.h>
#include <gtkmm/application.h>
#include <sqlite3.h>

#include <cstdlib>

#include "engine/PumpHook.h"
#include "engine/webkit/WebKitEngine.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (at build time) needs no display.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  // Settings that GTK's own dialogs keep (the file chooser's) stay in the test process.
  setenv("GSETTINGS_BACKEND", "memory", 1);
  InstallPumpHook();
  sqlite3_initialize();
  auto Application =
      Gtk::Application::create("com.kalvoro.Ordwell.UiTests", Gio::APPLICATION_NON_UNIQUE);
  Application->register_application();
  CefUseWebKitEngine();
  return RUN_ALL_TESTS();
}
