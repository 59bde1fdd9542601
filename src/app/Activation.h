// What a later start of the program does to the running one: it brings its window to the
// front.
#pragma once

#include <gtkmm/application.h>

// Presents the window the user works in: the application's active window, or, before the
// main window exists, the folder dialog or error box on screen.
void PresentFrontWindow(Gtk::Application& Application);
