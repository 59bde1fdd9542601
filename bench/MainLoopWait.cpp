/*
 * Pumps the default GLib main context, blocking between events, until a condition holds or a
 * one-shot timer fires.
 */
#include "MainLoopWait.h"

#include <glib.h>

bool PumpUntil(const std::function<bool()>& Done, double Seconds) {
  bool TimedOut = false;
  const guint Timer = g_timeout_add(
      static_cast<guint>(Seconds * 1000.0),
      [](gpointer Flag) -> gboolean {
        *static_cast<bool*>(Flag) = true;
        return G_SOURCE_REMOVE;
      },
      &TimedOut);
  while (!Done() && !TimedOut) g_main_context_iteration(nullptr, TRUE);
  // A fired timer has already removed itself by returning G_SOURCE_REMOVE, so only one still
  // pending is removed here.
  if (!TimedOut) g_source_remove(Timer);
  return Done();
}
