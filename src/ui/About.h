// The About box: product name, version, a picture and a one-line notice.
#pragma once

#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "ui/FormDialog.h"

class TFrmAbout : public TKwFormDialog {
 public:
  TFrmAbout();

  // A click on the window's own surface closes it with OK; one on a label or the picture
  // does nothing. X and Y are client coordinates.
  void FormClick(double X, double Y);

  Gtk::Label lbl1;
  Gtk::Label lbl2;
  Gtk::Label lbl3;
  Gtk::Image img1;

 private:
  bool OnButtonPress(GdkEventButton* Event);
};
