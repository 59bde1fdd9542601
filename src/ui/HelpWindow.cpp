#include "ui/HelpWindow.h"

#include <gtk/gtk.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ui/Pictures.h"
#include "ui/Prompts.h"

namespace {

std::string ReadHelp(const std::string& File) {
  std::ifstream In(File, std::ios::binary);
  std::ostringstream Text;
  if (!In || !(Text << In.rdbuf())) throw std::runtime_error("\"" + File + "\" cannot be read");
  return Text.str();
}

}  // namespace

TKwHelpWindow::TKwHelpWindow(const std::string& File) {
  // Read before anything shows: a missing file is said in the error box, not as a blank page.
  const std::string Html = ReadHelp(File);
  set_title(std::string(ApplicationTitle) + " Help");
  set_icon(ApplicationIcon());
  set_default_size(900, 700);
  if (GtkWidget* View = chrmHelp.Widget()) {
    gtk_container_add(GTK_CONTAINER(gobj()), View);
    gtk_widget_show(View);
  }
  // The view shows only the program's schemes; the page's own anchors stay within it.
  chrmHelp.LoadHtml(Html, "files://Res/help.htm");
}

TKwHelpWindow::~TKwHelpWindow() {
  // The view belongs to the browser component, which goes with this window.
  if (GtkWidget* View = chrmHelp.Widget()) {
    if (gtk_widget_get_parent(View) == GTK_WIDGET(gobj()))
      gtk_container_remove(GTK_CONTAINER(gobj()), View);
  }
}
