/*
 * Shows the About window: three labels and a picture at fixed client positions. A left-button
 * press on the client area reaches FormClick. FormClick tests the point against each control's
 * allocation and closes the dialog with OK only when the point is outside all of them.
 */
#include "ui/About.h"

#include "ui/Pictures.h"

TFrmAbout::TFrmAbout() : TKwFormDialog("About", 600, 381) {
  get_style_context()->add_class("ordwell-about");
  lbl1.set_text("Ordwell");
  lbl1.get_style_context()->add_class("about-title");
  FClient.put(lbl1, 88, 48);
  lbl2.set_text("Vesion 1.0");
  lbl2.get_style_context()->add_class("about-version");
  FClient.put(lbl2, 88, 93);
  lbl3.set_text("Track the needs, bugs and fixes of every version of your software.");
  lbl3.get_style_context()->add_class("about-notice");
  FClient.put(lbl3, 128, 354);
  img1.set(AboutPicture());
  // The picture gets a fixed 256×256 box.
  Place(img1, 268, 48, 256, 256);
  lbl1.show();
  lbl2.show();
  lbl3.show();
  // The client area takes the clicks itself so that FormClick can tell where they landed.
  gtk_widget_set_has_window(GTK_WIDGET(FClient.gobj()), TRUE);
  FClient.add_events(Gdk::BUTTON_PRESS_MASK);
  FClient.signal_button_press_event().connect(sigc::mem_fun(*this, &TFrmAbout::OnButtonPress));
}

bool TFrmAbout::OnButtonPress(GdkEventButton* Event) {
  // Only single presses of button 1 count; double-press events and other buttons return false, so
  // other handlers still see them.
  if (Event->type != GDK_BUTTON_PRESS || Event->button != 1) return false;
  FormClick(Event->x, Event->y);
  return true;
}

void TFrmAbout::FormClick(double X, double Y) {
  for (Gtk::Widget* Control :
       {static_cast<Gtk::Widget*>(&lbl1), static_cast<Gtk::Widget*>(&lbl2),
        static_cast<Gtk::Widget*>(&lbl3), static_cast<Gtk::Widget*>(&img1)}) {
    Gtk::Allocation Area = Control->get_allocation();
    // The test is half-open: a point on a control's right or bottom edge counts as outside that
    // control.
    if (X >= Area.get_x() && X < Area.get_x() + Area.get_width() && Y >= Area.get_y() &&
        Y < Area.get_y() + Area.get_height())
      return;
  }
  SetModalResult(mrOk);
}
