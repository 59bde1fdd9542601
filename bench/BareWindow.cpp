// The anchor of the start-up comparison: a bare GTK3 window with a WebKitGTK view that loads
// the program's start page (files://Res/Index.html, its style sheet, script and pictures from
// the Interfaces folder beside this program) and ends when the page has finished loading.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "ServeFiles.h"

namespace {

std::string InterfacesFolder;

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent Event, gpointer) {
  if (Event == WEBKIT_LOAD_FINISHED) gtk_main_quit();
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  gchar* Folder = g_path_get_dirname(argv[0]);
  InterfacesFolder = std::string(Folder) + "/Interfaces";
  g_free(Folder);
  webkit_web_context_register_uri_scheme(webkit_web_context_get_default(), "files", ServeFolderFile,
                                         &InterfacesFolder, nullptr);
  GtkWidget* Window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(Window), 1100, 760);
  GtkWidget* View = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(Window), View);
  g_signal_connect(View, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(View), "files://Res/Index.html");
  gtk_widget_show_all(Window);
  gtk_window_maximize(GTK_WINDOW(Window));
  gtk_main();
  return 0;
}
