// Looks at the X display as a user's desktop would: which top-level windows a process has
// shown, and closing one with its close box.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

// The id of a viewable top-level window of process Pid titled Title, waited for up to
// Timeout; nothing when none appeared.
std::optional<unsigned long> WaitForWindow(pid_t Pid, const std::string& Title,
                                           std::chrono::seconds Timeout);
// Whether process Pid shows a viewable top-level window titled Title now.
bool HasWindow(pid_t Pid, const std::string& Title);
// The close box: asks the window to close (WM_DELETE_WINDOW).
void CloseWindow(unsigned long Window);
