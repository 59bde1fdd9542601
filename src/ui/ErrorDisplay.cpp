/*
 * These functions build the text of error messages and show it in one error box. The same box is
 * installed as glibmm's handler for exceptions escaping signal handlers and as the browser
 * engine's error display, and ErrorHook shows it for failing repository codes.
 */
#include "ui/ErrorDisplay.h"

#include <glibmm/exceptionhandler.h>

#include <exception>

#include "engine/Engine.h"
#include "ui/Prompts.h"

std::string ErrorBoxText(const std::string& Message) {
  // For example, "Disk full" becomes "Disk full.", and text already ending in a full stop is left
  // as it is.
  if (!Message.empty() && Message.back() == '.') return Message;
  return Message + ".";
}

std::string StoreMessage(const std::string& Reason, const std::string& What, std::int32_t Code) {
  // For example, What "The item was not saved" with no reason and code 5 gives "The item was not
  // saved (code 5)".
  if (Reason.empty()) return What + " (code " + std::to_string(Code) + ")";
  return What + ": " + Reason;
}

void ShowErrorMessage(const std::string& Message) {
  ShowMessageBox({ErrorBoxText(Message), ApplicationTitle, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_OK});
}

namespace {

// Called by glibmm with the exception that escaped a signal handler still in flight.
void ShowCurrentException() {
  try {
    // This rethrows the exception glibmm is handling, so that its type picks which catch gives the
    // text.
    throw;
  } catch (const Glib::Exception& Error) {
    ShowErrorMessage(Error.what());
  } catch (const std::exception& Error) {
    ShowErrorMessage(Error.what());
  } catch (...) {
    ShowErrorMessage("Unknown error");
  }
}

}  // namespace

void InstallErrorDisplay() {
  // The flag stops a second handler from being added, which would show each error twice.
  static bool Installed = false;
  if (Installed) return;
  Installed = true;
  Glib::add_exception_handler(&ShowCurrentException);
  CefSetErrorDisplay(&ShowErrorMessage);
}

void ErrorHook(std::int32_t Code, const std::string& StoreMessage) {
  // Code 0 means success; a failure with no reason shows nothing here.
  if (Code == 0 || StoreMessage.empty()) return;
  ShowErrorMessage(StoreMessage);
}
