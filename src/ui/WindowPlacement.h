// Where the main window stood when it was last closed, kept in the settings store so that the
// next start opens it the same way. The keys, in the program's settings group:
//   WindowWidth, WindowHeight  the window's size when not maximised, in pixels
//   WindowMaximized            "True" or "False"
//   TreeWidth                  the width of the software tree's pane, in pixels
//   LastSoftwareID             the software selected in the tree (absent: none)
//   LastPage                   the address of the page shown (only pages that change nothing
//                              when loaded again are kept)
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct TKTWindowPlacement {
  // Zero when never stored.
  int Width = 0;
  int Height = 0;
  // A first start opens the window maximised.
  bool Maximized = true;
  int TreeWidth = 0;
  std::optional<std::int32_t> SoftwareID;
  std::string Page;

  bool operator==(const TKTWindowPlacement&) const = default;
};

// The stored placement. Never fails: a value that is missing, out of range or unreadable (a
// damaged settings file included) keeps its default.
TKTWindowPlacement ReadWindowPlacement();
// Stores Placement, writing only the values that differ from the stored ones; raises the
// settings store's errors.
void WriteWindowPlacement(const TKTWindowPlacement& Placement);
// True for the address of a page that may be loaded again at the next start.
bool IsReopenablePage(const std::string& Url);
