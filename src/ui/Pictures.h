// The program's own pictures, compiled into it as one resource bundle: every window takes its
// pictures from here.
#pragma once

#include <gdkmm/pixbuf.h>

// The 32 x 32 picture of a software node.
Glib::RefPtr<Gdk::Pixbuf> SoftwareNodePicture();
// The 256 x 256 picture of the About box.
Glib::RefPtr<Gdk::Pixbuf> AboutPicture();
// The application icon (128 x 128).
Glib::RefPtr<Gdk::Pixbuf> ApplicationIcon();
// The folder dialog's banner (578 x 90).
Glib::RefPtr<Gdk::Pixbuf> FolderDialogBanner();
