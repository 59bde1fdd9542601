/*
 * Reports a start-up failure as a GTK error box, or as one "ordwell: " line on standard error when
 * GTK is not ready or ORDWELL_NO_DIALOGS is exactly "1".
 */
#include "ui/StartUpError.h"

#include <cstdlib>
#include <iostream>
#include <string_view>

#include "ui/ErrorDisplay.h"

void ShowStartUpError(const std::string& Message, bool GtkReady) {
  const char* NoDialogs = std::getenv("ORDWELL_NO_DIALOGS");
  if (!GtkReady || (NoDialogs && std::string_view(NoDialogs) == "1")) {
    std::cerr << "ordwell: " << ErrorBoxText(Message) << std::endl;
    return;
  }
  ShowErrorMessage(Message);
}
