#include "ui/Pictures.h"

#include <gio/gio.h>

#include "base/ApplicationId.h"

// Generated from ordwell.gresource.xml; registers the bundle when the program loads.
extern "C" GResource* ordwell_get_resource(void);

namespace {

Glib::RefPtr<Gdk::Pixbuf> FromResource(const char* Name) {
  // Referencing the bundle keeps it in the program when linked from a static library.
  static GResource* const Bundle = ordwell_get_resource();
  (void)Bundle;
  return Gdk::Pixbuf::create_from_resource(std::string(ApplicationResourcePath) + Name);
}

}  // namespace

Glib::RefPtr<Gdk::Pixbuf> SoftwareNodePicture() {
  return FromResource("software.png");
}
Glib::RefPtr<Gdk::Pixbuf> AboutPicture() {
  return FromResource("about.png");
}
Glib::RefPtr<Gdk::Pixbuf> ApplicationIcon() {
  return FromResource("ordwell.png");
}
Glib::RefPtr<Gdk::Pixbuf> FolderDialogBanner() {
  return FromResource("select_store_banner.png");
}
