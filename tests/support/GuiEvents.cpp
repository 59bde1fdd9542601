/*
 * Drives the GTK main loop and injects synthetic keyboard and pointer events for the GUI tests.
 * PumpUntil runs the default main context without blocking until a condition holds or time runs
 * out, and PumpFor is PumpUntil with a condition that never holds. SendKey, SendButton and
 * SendClick build GDK events and hand them straight to gtk_main_do_event, so each event is handled
 * in this process before the call returns. SendClick shifts widget coordinates into the
 * coordinates of the widget's GdkWindow and then calls SendButton.
 */
#include "support/GuiEvents.h"

#include <glib.h>

#include <chrono>

// Done is checked before the deadline, so a condition that holds when time is up still counts;
// Seconds 0.5 gives a 500 ms deadline.
bool PumpUntil(const std::function<bool()>& Done, double Seconds) {
  const auto Deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(int(Seconds * 1000));
  while (!Done()) {
    if (std::chrono::steady_clock::now() > Deadline) return false;
    // A non-blocking iteration returns false when nothing was dispatched; the 2 ms sleep then
    // keeps the wait from spinning at full speed.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

void PumpFor(double Seconds) {
  PumpUntil([] { return false; }, Seconds);
}

void SendKey(GtkWidget* Window, guint Key, guint State) {
  GdkWindow* Target = gtk_widget_get_window(Window);
  GdkDisplay* Display = gdk_window_get_display(Target);
  GdkDevice* Keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(Display));
  // The window gets the keyboard focus first, as a click on it would give.
  GdkEvent* Focus = gdk_event_new(GDK_FOCUS_CHANGE);
  // The event takes its own reference to the window, which gdk_event_free drops again; the key and
  // button events below do the same.
  Focus->focus_change.window = GDK_WINDOW(g_object_ref(Target));
  Focus->focus_change.send_event = TRUE;
  Focus->focus_change.in = TRUE;
  gdk_event_set_device(Focus, Keyboard);
  gtk_main_do_event(Focus);
  gdk_event_free(Focus);
  // Shortcuts and access keys are looked up by the key's hardware code.
  guint16 Code = 0;
  guint8 Group = 0;
  GdkKeymapKey* Keys = nullptr;
  gint Count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(Display), Key, &Keys, &Count) &&
      Count > 0) {
    Code = static_cast<guint16>(Keys[0].keycode);
    Group = static_cast<guint8>(Keys[0].group);
    // When the first key that produces Key lies on level 1, the shifted level (as for an
    // upper-case letter), Shift is added to State so the event carries what a real press would
    // report.
    if (Keys[0].level == 1) State |= GDK_SHIFT_MASK;
  }
  g_free(Keys);
  for (GdkEventType Type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* Event = gdk_event_new(Type);
    Event->key.window = GDK_WINDOW(g_object_ref(Target));
    Event->key.send_event = TRUE;
    Event->key.time = GDK_CURRENT_TIME;
    Event->key.keyval = Key;
    Event->key.state = State;
    Event->key.hardware_keycode = Code;
    Event->key.group = Group;
    gdk_event_set_device(Event, Keyboard);
    gtk_main_do_event(Event);
    gdk_event_free(Event);
  }
}

void SendButton(GdkWindow* Window, int X, int Y, guint Button, guint State) {
  GdkDisplay* Display = gdk_window_get_display(Window);
  GdkDevice* Pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(Display));
  // The mask of the button held, for the buttons that have one.
  const guint Held = Button >= 1 && Button <= 5 ? (GDK_BUTTON1_MASK << (Button - 1)) : 0;
  int RootX = 0;
  int RootY = 0;
  gdk_window_get_root_coords(Window, X, Y, &RootX, &RootY);
  for (GdkEventType Type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* Event = gdk_event_new(Type);
    Event->button.window = GDK_WINDOW(g_object_ref(Window));
    Event->button.send_event = TRUE;
    Event->button.time = static_cast<guint32>(g_get_monotonic_time() / 1000);
    Event->button.x = X;
    Event->button.y = Y;
    Event->button.x_root = RootX;
    Event->button.y_root = RootY;
    Event->button.button = Button;
    // As X reports it, the state is the one before the event: the press does not yet show the
    // button held, and the release does.
    Event->button.state = State | (Type == GDK_BUTTON_RELEASE ? Held : 0);
    gdk_event_set_device(Event, Pointer);
    gdk_event_set_source_device(Event, Pointer);
    gtk_main_do_event(Event);
    gdk_event_free(Event);
  }
}

void SendClick(GtkWidget* Widget, int X, int Y, guint State) {
  // A widget without a window of its own lies at its allocation in its parent's.
  if (!gtk_widget_get_has_window(Widget)) {
    GtkAllocation Allocation;
    gtk_widget_get_allocation(Widget, &Allocation);
    X += Allocation.x;
    Y += Allocation.y;
  }
  SendButton(gtk_widget_get_window(Widget), X, Y, 1, State);
}
