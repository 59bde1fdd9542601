// The main loop and the keyboard as the GUI tests drive them: pumping the default main context
// until something holds, and key presses delivered as the X server delivers them.
#pragma once

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <functional>

// Runs the default main context until Done() or Seconds have passed; true when Done().
bool PumpUntil(const std::function<bool()>& Done, double Seconds = 10.0);
// Runs the default main context for Seconds.
void PumpFor(double Seconds);

// A key press and release (Key with the modifiers State) delivered to Window as the X server
// delivers them, after the window has been given the keyboard focus; a key on a shifted level
// comes with Shift. Sent in-process, so that tests running side by side on one display cannot
// take each other's keys.
void SendKey(GtkWidget* Window, guint Key, guint State = 0);

// A press and release of the pointer's Button at X,Y of Window (its own coordinates, with the
// modifiers State: GDK_CONTROL_MASK, GDK_SHIFT_MASK), delivered as the X server delivers them;
// sent in-process, like SendKey.
void SendButton(GdkWindow* Window, int X, int Y, guint Button, guint State = 0);
// A left-button click at X,Y of Widget (its own coordinates), as SendButton sends it.
void SendClick(GtkWidget* Widget, int X, int Y, guint State = 0);
