// Errors the program goes on without are never dropped without a trace: they go to the log
// (GLib's, domain "Ordwell").
#pragma once

#include <exception>

// What is lost with it matters to the user (an undo step not kept): a warning, which GLib
// prints on standard error.
void WarnDropped(const char* WhatIsLost, const std::exception& Error) noexcept;
// An expected end the program goes on from as planned (a transaction SQLite ended itself, a
// value left at its default): a debug message, shown with G_MESSAGES_DEBUG=Ordwell.
void NoteDropped(const char* WhatIsLost, const std::exception& Error) noexcept;
// The same for an exception of no known type.
void WarnDropped(const char* WhatIsLost) noexcept;
