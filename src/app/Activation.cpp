#include "app/Activation.h"

#include <gtk/gtk.h>
#include <gtkmm/window.h>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace {

Gtk::Window* FrontWindow(Gtk::Application& Application) {
  if (Gtk::Window* Active = Application.get_active_window()) return Active;
  Gtk::Window* Shown = nullptr;
  for (Gtk::Window* Window : Gtk::Window::list_toplevels()) {
    // Menus and tooltips are popups; an offscreen window only renders for another one.
    if (Window->get_window_type() != Gtk::WINDOW_TOPLEVEL || !Window->get_visible() ||
        GTK_IS_OFFSCREEN_WINDOW(Window->gobj()))
      continue;
    // A modal box waits for an answer before anything else can go on.
    if (Window->get_modal()) return Window;
    Shown = Window;
  }
  return Shown;
}

}  // namespace

void PresentFrontWindow(Gtk::Application& Application) {
  Gtk::Window* Front = FrontWindow(Application);
  if (!Front) return;
#ifdef GDK_WINDOWING_X11
  // The later start was the user's own request. The time of the last input this instance saw
  // may be long past, and a focus change stamped with it is refused; the server's present
  // time lets the window take the focus.
  const Glib::RefPtr<Gdk::Window> Native = Front->get_window();
  if (Native && GDK_IS_X11_WINDOW(Native->gobj())) {
    Front->present(gdk_x11_get_server_time(Native->gobj()));
    return;
  }
#endif
  Front->present();
}
