/*
 * Logs dropped exceptions under the domain "Ordwell": lost work as warnings, expected ends as
 * debug messages.
 */
#include "base/DroppedError.h"

#include <glib.h>

void WarnDropped(const char* WhatIsLost, const std::exception& Error) noexcept {
  g_log("Ordwell", G_LOG_LEVEL_WARNING, "%s: %s", WhatIsLost, Error.what());
}

void NoteDropped(const char* WhatIsLost, const std::exception& Error) noexcept {
  g_log("Ordwell", G_LOG_LEVEL_DEBUG, "%s: %s", WhatIsLost, Error.what());
}

// Used when there is no exception object whose text could be printed.
void WarnDropped(const char* WhatIsLost) noexcept {
  g_log("Ordwell", G_LOG_LEVEL_WARNING, "%s: an unknown error", WhatIsLost);
}
