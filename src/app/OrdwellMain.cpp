#include "app/OrdwellMain.h"

#include <glibmm/exception.h>
#include <glibmm/miscutils.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>

#include <clocale>
#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/CommandLine.h"
#include "app/Init.h"
#include "app/Lifecycle.h"
#include "data/DataAccess.h"
#include "data/IDataAccess.h"
#include "engine/Engine.h"
#include "engine/webkit/WebKitEngine.h"
#include "ui/Main.h"
#include "ui/Prompts.h"
#include "ui/StartUpError.h"

namespace {

const char* const ApplicationID = "com.kalvoro.Ordwell";

// The window path: start-up in its fixed order, then the message loop. Nothing here
// catches: the caller turns an error into the error box and exit code 1.
int RunWindow(const Glib::RefPtr<Gtk::Application>& Application) {
  InitEnvironment();
  GlobalDataAccess = std::make_shared<TKCDataAccess>();
  CefUseWebKitEngine();
  auto MainForm = std::make_unique<TKwMainForm>();
  MainForm->set_title(ApplicationTitle);
  const int Code = Application->run(*MainForm);
  // The window goes before the database and the engine it uses.
  MainForm.reset();
  return Code;
}

int StartWindow() {
  Glib::set_application_name(ApplicationTitle);
  Glib::RefPtr<Gtk::Application> Application;
  bool GtkReady = false;
  try {
    // Without a display GTK would end the process on its own; say why and exit with 1.
    if (!gtk_init_check(nullptr, nullptr)) {
      const char* Display = g_getenv("DISPLAY");
      throw std::runtime_error(std::string("Cannot open the display \"") +
                               (Display ? Display : "") + "\"");
    }
    // Several instances may run side by side (tests do); each opens its own window.
    Application = Gtk::Application::create(ApplicationID, Gio::APPLICATION_NON_UNIQUE);
    // Registering runs the application's start-up: GTK is ready for the folder dialog.
    Application->register_application();
    GtkReady = true;
    return RunWindow(Application);
  } catch (const Glib::Exception& Error) {
    ShowStartUpError(Error.what(), GtkReady);
  } catch (const std::exception& Error) {
    ShowStartUpError(Error.what(), GtkReady);
  }
  return 1;
}

}  // namespace

int OrdwellMain(int argc, char** argv) {
  // The user's formats for both paths: GTK would set them for the window only, and the
  // command line's reports carry dates too.
  std::setlocale(LC_ALL, "");
  InitialiseModules();
  TKCExitOrder ExitOrder;
  const std::string ProgramName = argc > 0 ? Glib::path_get_basename(argv[0]) : "ordwell";
  TKTOptions Options;
  try {
    Options = ParseCommandLine(argc, argv);
  } catch (const EKUsageError& Error) {
    std::cerr << ProgramName << ": " << Error.what() << "\n" << UsageText(ProgramName);
    return 2;
  }
  switch (Options.Command) {
    case TKTCommand::ckHelp:
      std::cout << UsageText(ProgramName);
      return 0;
    case TKTCommand::ckVersion:
      std::cout << VersionText();
      return 0;
    default:
      break;
  }

  if (Options.Command == TKTCommand::ckRun) return StartWindow();
  return RunCommandLine(Options);
}
