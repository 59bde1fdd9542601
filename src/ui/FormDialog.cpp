/*
 * The form style is installed once for the default screen, and TKwFormDialog builds a modal dialog
 * whose content area holds one fixed-position client of the designed size. Forms add their
 * controls with Place and PlaceAfterLabel and close through SetModalResult. SetModalResult emits
 * the dialog response that ends the modal run begun by ShowModal, which then records the result it
 * returns.
 */
#include "ui/FormDialog.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>

#include "ui/Prompts.h"

namespace {

// The font sizes and paddings are small so that entries and buttons fit the pixel sizes the forms
// give them; the about classes style the About box.
const char* const FormCss = R"css(
.ordwell-form, .ordwell-form label, .ordwell-form entry, .ordwell-form textview,
.ordwell-form button, .ordwell-form radiobutton {
  font-family: Tahoma, "DejaVu Sans", sans-serif;
  font-size: 11px;
}
.ordwell-form entry { min-height: 0; padding-top: 1px; padding-bottom: 1px; }
.ordwell-form button { min-height: 0; padding: 1px 8px; }
.ordwell-form radiobutton { padding: 0; }
.ordwell-form frame > border { border-radius: 3px; }
.ordwell-about { background-image: linear-gradient(to bottom, #f4fbff 0%, #d5ecf7 62%, #1b4f6b 86%, #123a50 100%); }
.ordwell-about .about-title { color: #00ffff; font-weight: bold; font-size: 32px;
  text-shadow: 1px 1px 2px #0b3142; }
.ordwell-about .about-version { color: #000000; font-size: 11px; }
.ordwell-about .about-notice { color: #ffffff; font-size: 13px; }
)css";

}  // namespace

void InstallFormStyle() {
  static bool Installed = false;
  auto Screen = Gdk::Screen::get_default();
  // With no default screen, the flag stays unset, so a later call tries again.
  if (Installed || !Screen) return;
  Installed = true;
  auto Provider = Gtk::CssProvider::create();
  Provider->load_from_data(FormCss);
  Gtk::StyleContext::add_provider_for_screen(Screen, Provider,
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

TKwFormDialog::TKwFormDialog(const std::string& Caption, int ClientWidth, int ClientHeight) {
  InstallFormStyle();
  set_title(Caption);
  set_modal(true);
  set_resizable(false);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
  get_style_context()->add_class("ordwell-form");
  Gtk::Box* Content = get_content_area();
  Content->set_border_width(0);
  Content->set_spacing(0);
  set_border_width(0);
  // The client's size request fixes the content size, as the dialog cannot be resized.
  FClient.set_size_request(ClientWidth, ClientHeight);
  Content->pack_start(FClient, Gtk::PACK_EXPAND_WIDGET);
  // The forms place their own buttons; the dialog's button row stays empty.
  if (Gtk::ButtonBox* Actions = get_action_area()) Actions->hide();
  FClient.show();
}

void TKwFormDialog::Place(Gtk::Widget& Control, int X, int Y, int Width, int Height) {
  // A width or height of -1 leaves that dimension at the control's natural size.
  Control.set_size_request(Width, Height);
  FClient.put(Control, X, Y);
  Control.show();
}

void TKwFormDialog::PlaceAfterLabel(Gtk::Widget& Label, Gtk::Widget& Edit, int X, int Y, int Width,
                                    int Height) {
  int Minimum = 0;
  int Natural = 0;
  Label.get_preferred_width(Minimum, Natural);
  const int LabelX = FClient.child_property_x(Label);
  // For example, with the label at x 24 and a natural width of 100, the edit needs x 128. A design
  // of x 119 and width 250 then becomes x 128 and width 241, and the right edge stays at 369.
  const int Left = std::max(X, LabelX + Natural + 4);
  Place(Edit, Left, Y, Width - (Left - X), Height);
}

void TKwFormDialog::SetModalResult(int Result) {
  FModalResult = Result;
  // mrNone only records the result, so the form stays open.
  if (Result != mrNone) response(Result);
}

void TKwFormDialog::CenterOn(Gtk::Window& Owner) {
  set_transient_for(Owner);
  set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
}

int TKwFormDialog::ShowModal() {
  // This reset keeps a result from an earlier showing from being read while the form is open
  // again.
  FModalResult = mrNone;
  int Result = RunModal(*this);
  FModalResult = Result;
  return Result;
}
