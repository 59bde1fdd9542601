// Base of the record dialogs and the About box: a fixed-size, non-resizable modal form whose
// controls sit at given positions in a client area of a given size.
#pragma once

#include <gtkmm/dialog.h>
#include <gtkmm/fixed.h>

#include "ui/ModalResult.h"

class TKwFormDialog : public Gtk::Dialog {
 public:
  TKwFormDialog(const std::string& Caption, int ClientWidth, int ClientHeight);

  // Shows the form modally (through the modal hook); OK = 1, anything else = cancel (2).
  int ShowModal();
  // The result set by the last OK or Cancel: mrNone while the form is to stay open.
  int ModalResult() const { return FModalResult; }
  // Centres the form on Owner, which stays its parent while it is shown.
  void CenterOn(Gtk::Window& Owner);

 protected:
  // Places Control at X,Y of the client area with the given size.
  void Place(Gtk::Widget& Control, int X, int Y, int Width, int Height);
  // Places Edit at X,Y with the given size, moved right (its right edge kept) when the
  // font makes Label wider than the designed gap between them.
  void PlaceAfterLabel(Gtk::Widget& Label, Gtk::Widget& Edit, int X, int Y, int Width, int Height);
  // Closes with Result (mrOk or mrCancel); mrNone keeps the form open.
  void SetModalResult(int Result);

  Gtk::Fixed FClient;

 private:
  int FModalResult = mrNone;
};

// Installs, once per screen, the compact look of the program's forms (font, entries and
// buttons small enough for their designed sizes).
void InstallFormStyle();
