// The help in a window of the program's own web view, for a desktop that has nothing to open
// help.htm with.
#pragma once

#include <gtkmm/window.h>

#include <string>

#include "engine/webkit/Chromium.h"

class TKwHelpWindow : public Gtk::Window {
 public:
  // Shows the page of File (help.htm); raises with the reason when it cannot be read.
  explicit TKwHelpWindow(const std::string& File);
  ~TKwHelpWindow() override;

  TChromium chrmHelp;
};
