#include "app/OrdwellMain.h"

#include <glibmm/exception.h>
#include <glibmm/miscutils.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/Activation.h"
#include "app/CommandLineMain.h"
#include "app/Init.h"
#include "app/Lifecycle.h"
#include "base/ApplicationId.h"
#include "data/Store.h"
#include "engine/Engine.h"
#include "engine/webkit/WebKitEngine.h"
#include "ui/Main.h"
#include "ui/Prompts.h"
#include "ui/ServerPasswordDialog.h"
#include "ui/StartUpError.h"

namespace {

// The window path: start-up in its fixed order, then the message loop. Nothing here
// catches: the caller turns an error into the error box and exit code 1.
int RunWindow(const Glib::RefPtr<Gtk::Application>& Application, const TKTOptions& Options) {
  const TKTDataBaseAddress Address = ChosenDataBaseAddress(Options.DataBase);
  if (Address.IsFile())
    InitEnvironment(Options.Command == TKTCommand::ckChooseFolder ? TKTFolderChoice::fcAlways
                                                                  : TKTFolderChoice::fcWhenNeeded);
  else
    DataStore().UseDataBase(Address, [](const TKTDataBaseAddress& Server) {
      return AskServerPassword(nullptr, Server);
    });
  // The window's writes can be undone.
  DataStore().StartDataAccess(true);
  CefUseWebKitEngine();
  auto MainForm = std::make_unique<TKwMainForm>();
  const int Code = Application->run(*MainForm);
  // The window goes before the database and the engine it uses.
  MainForm.reset();
  return Code;
}

// Another instance already runs in this session: it is brought to the front and this start
// ends. A remote application's run() only sends that activation and waits until it is sent.
int HandOver(const Glib::RefPtr<Gtk::Application>& Application, const TKTOptions& Options) {
  Application->run(0, nullptr);
  // The running instance holds its database open: neither the folder nor the database it
  // uses changes under it, and this start must not seem to have opened another one.
  if (Options.Command == TKTCommand::ckChooseFolder)
    throw std::runtime_error(
        "Ordwell is already running. Close its window, then start \"ordwell --choose-folder\" "
        "again");
  if (Options.DataBase)
    throw std::runtime_error("Ordwell is already running on its own database; " +
                             Options.DataBase->Display() +
                             " was not opened. Close its window, then start \"ordwell "
                             "--database\" again");
  return 0;
}

int StartWindow(const TKTOptions& Options) {
  Glib::set_application_name(ApplicationTitle);
  // The window's class (X11) and app ID (Wayland) come from the program name: as the
  // application ID they match the desktop file, so the launcher and the task bar show one
  // entry with the program's icon.
  Glib::set_prgname(ApplicationID);
  Glib::RefPtr<Gtk::Application> Application;
  bool GtkReady = false;
  try {
    // Without a display GTK would end the process on its own; say why and exit with 1.
    if (!gtk_init_check(nullptr, nullptr)) {
      const char* Display = g_getenv("DISPLAY");
      throw std::runtime_error(std::string("Cannot open the display \"") +
                               (Display ? Display : "") + "\"");
    }
    // After GTK's start, which derives a capitalised class from the program name.
    gdk_set_program_class(ApplicationID);
    // One instance per session, so that two windows never work on the same database
    // unaware of each other. Without a session bus GIO registers the application as a lone
    // instance, silently.
    Application = Gtk::Application::create(ApplicationID);
    // Registering runs the application's start-up: GTK is ready for the folder dialog.
    Application->register_application();
    GtkReady = true;
    if (Application->is_remote()) return HandOver(Application, Options);
    // Every later start's activation brings the front window up. The start's own activation
    // (in run()) finds no window shown yet and leaves the focus alone: run()'s handler, which
    // shows the main window, comes after this one.
    Gtk::Application* Running = Application.get();
    Application->signal_activate().connect([Running] { PresentFrontWindow(*Running); });
    return RunWindow(Application, Options);
  } catch (const Glib::Exception& Error) {
    ShowStartUpError(Error.what(), GtkReady);
  } catch (const std::exception& Error) {
    ShowStartUpError(Error.what(), GtkReady);
  }
  return 1;
}

}  // namespace

int OrdwellMain(int argc, char** argv) {
  return RunOrdwellCommandLine(argc, argv, [](const TKTOptions& Options) {
    InitialiseModules();
    TKCExitOrder ExitOrder;
    return StartWindow(Options);
  });
}
