// Looks at the X display as a user's desktop would: which top-level windows a process has
// shown, and closing one with its close box.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

// The id of a viewable top-level window of process Pid titled Title, waited for up to
// Timeout; nothing when none appeared.
std::optional<unsigned long> WaitForWindow(pid_t Pid, const std::string& Title,
                                           std::chrono::seconds Timeout);
// Whether process Pid shows a viewable top-level window titled Title now.
bool HasWindow(pid_t Pid, const std::string& Title);
// The width and height of Window on the screen; nothing when it cannot be read.
std::optional<std::pair<int, int>> WindowSize(unsigned long Window);
// The close box: asks the window to close (WM_DELETE_WINDOW).
void CloseWindow(unsigned long Window);
// The window's class as a launcher matches it with a desktop file: WM_CLASS's instance and
// class names, separated by a space; empty when the window has none.
std::string WindowClass(unsigned long Window);
// Takes the keyboard focus from every window, as a click on an empty desktop would.
void ClearFocus();
// Whether Window, or a window inside it, has the keyboard focus now or gets it within Timeout.
bool WaitForFocus(unsigned long Window, std::chrono::seconds Timeout);

// Watches Window for the keyboard focus from the watch's start, on a connection of its own.
// The GUI tests share one display, and another test's window may take the focus back at any
// moment: a look at who has the focus now can miss that Window got it, a FocusIn event cannot.
class TFocusWatch {
 public:
  explicit TFocusWatch(unsigned long Window);
  ~TFocusWatch();
  TFocusWatch(const TFocusWatch&) = delete;
  TFocusWatch& operator=(const TFocusWatch&) = delete;
  // Whether Window, or a window inside it, got the focus since the watch began, waited for up
  // to Timeout.
  bool WaitForFocusIn(std::chrono::seconds Timeout);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};
