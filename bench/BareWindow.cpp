// The anchor of the start-up comparison: a bare GTK3 window with a WebKitGTK view that loads
// the program's start page (files://Res/Index.html, its style sheet, script and pictures from
// the Interfaces folder beside this program) and ends when the page has finished loading.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace {

std::string InterfacesFolder;

void ServeFile(WebKitURISchemeRequest* Request, gpointer) {
  const std::string Path = webkit_uri_scheme_request_get_path(Request);
  const std::string File = InterfacesFolder + Path;
  gchar* Contents = nullptr;
  gsize Length = 0;
  GError* Error = nullptr;
  if (!g_file_get_contents(File.c_str(), &Contents, &Length, &Error)) {
    webkit_uri_scheme_request_finish_error(Request, Error);
    g_error_free(Error);
    return;
  }
  GInputStream* Stream = g_memory_input_stream_new_from_data(Contents, Length, g_free);
  gchar* Type = g_content_type_guess(File.c_str(), nullptr, 0, nullptr);
  gchar* Mime = g_content_type_get_mime_type(Type);
  webkit_uri_scheme_request_finish(Request, Stream, static_cast<gint64>(Length), Mime);
  g_free(Mime);
  g_free(Type);
  g_object_unref(Stream);
}

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent Event, gpointer) {
  if (Event == WEBKIT_LOAD_FINISHED) gtk_main_quit();
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  gchar* Folder = g_path_get_dirname(argv[0]);
  InterfacesFolder = std::string(Folder) + "/Interfaces";
  g_free(Folder);
  webkit_web_context_register_uri_scheme(webkit_web_context_get_default(), "files", ServeFile,
                                         nullptr, nullptr);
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
