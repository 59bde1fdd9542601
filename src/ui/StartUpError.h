// How a failed start-up tells the user why.
#pragma once

#include <string>

// The error box (error icon, caption "Ordwell", task-modal). With ORDWELL_NO_DIALOGS=1 in
// the environment, or when no display can be opened, the message goes to standard error
// instead, so that scripts and tests are never left waiting on a box.
void ShowStartUpError(const std::string& Message, bool GtkReady);
