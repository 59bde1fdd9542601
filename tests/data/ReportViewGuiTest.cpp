// The exported report opened in a real browser engine (WebKitGTK, under xvfb-run): the
// product name is the page heading as text, every version has its block, and markup in the
// stored texts stays text.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

#include "TestSupport.h"

namespace {

class TReportViewTest : public TRepositoryTest {
 protected:
  void SetUp() override {
    TRepositoryTest::SetUp();
    // The view sits in an offscreen window, which owns it once it is added. Destroying the window
    // in TearDown therefore frees the view too. The window is shown before any page is loaded.
    FWindow = gtk_offscreen_window_new();
    FView = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(FWindow), GTK_WIDGET(FView));
    gtk_widget_set_size_request(FWindow, 1024, 768);
    gtk_widget_show_all(FWindow);
  }
  void TearDown() override {
    gtk_widget_destroy(FWindow);
    TRepositoryTest::TearDown();
  }

  // Loads the file and waits until the page is there.
  void Load(const std::filesystem::path& File) {
    // This loop runs until the load-changed handler sees WEBKIT_LOAD_FINISHED or the timeout
    // fires. The unary + turns the captureless lambda into the plain function pointer that
    // G_CALLBACK needs.
    GMainLoop* Loop = g_main_loop_new(nullptr, FALSE);
    const gulong Handler =
        g_signal_connect(FView, "load-changed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent Event, gpointer Data) {
                           if (Event == WEBKIT_LOAD_FINISHED)
                             g_main_loop_quit(static_cast<GMainLoop*>(Data));
                         }),
                         Loop);
    gchar* Uri = g_filename_to_uri(File.c_str(), nullptr, nullptr);
    webkit_web_view_load_uri(FView, Uri);
    g_free(Uri);
    RunWithTimeout(Loop);
    // Disconnected so that a later load cannot quit this loop, which is freed next.
    g_signal_handler_disconnect(FView, Handler);
    g_main_loop_unref(Loop);
  }

  // The value of a script expression, as text.
  std::string Evaluate(const std::string& Script) {
    // Result starts as "(no result)", and that is what comes back when the timeout ends the wait
    // before the script answers.
    struct TCall {
      GMainLoop* Loop;
      std::string Result;
    } Call{g_main_loop_new(nullptr, FALSE), "(no result)"};
    webkit_web_view_evaluate_javascript(
        FView, Script.c_str(), -1, nullptr, nullptr, nullptr,
        +[](GObject* Source, GAsyncResult* Result, gpointer Data) {
          auto* Call = static_cast<TCall*>(Data);
          GError* Error = nullptr;
          JSCValue* Value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(Source), Result, &Error);
          if (Value != nullptr) {
            gchar* Text = jsc_value_to_string(Value);
            Call->Result = Text;
            g_free(Text);
            g_object_unref(Value);
          } else {
            // A failed script gives its GError message after "(error) ", so a test sees it as an
            // ordinary wrong value.
            Call->Result = std::string("(error) ") + Error->message;
            g_error_free(Error);
          }
          g_main_loop_quit(Call->Loop);
        },
        &Call);
    RunWithTimeout(Call.Loop);
    g_main_loop_unref(Call.Loop);
    return Call.Result;
  }

  static void RunWithTimeout(GMainLoop* Loop) {
    // After 30 seconds the source quits the loop and removes itself by returning G_SOURCE_REMOVE.
    const guint Timeout = g_timeout_add_seconds(
        30,
        +[](gpointer Data) {
          g_main_loop_quit(static_cast<GMainLoop*>(Data));
          return G_SOURCE_REMOVE;
        },
        Loop);
    g_main_loop_run(Loop);
    g_source_remove(Timeout);
  }

  GtkWidget* FWindow = nullptr;
  WebKitWebView* FView = nullptr;
};

TEST_F(TReportViewTest, HeadingIsTheProductNameAndEachVersionHasItsBlock) {
  TKTSoftware Product = MakeSoftware("Ordwell <b>Bold</b> Ü");
  // This script would change the page title if it ran. The title check below expects the product
  // name instead.
  Product.Notes = "<script>document.title = 'script ran';</script>";
  Softwares().InsertSoftware(Product);
  Versions().InsertVersion(1, MakeVersion("1.0"));
  Versions().InsertVersion(1, MakeVersion("2.0"));
  // The bug goes to the second version, which has ID 2.
  Items().InsertItem(1, 2, MakeItem("A <div>bug</div>", itBug));
  const auto Report = FTemp.Path() / "report.html";
  ASSERT_EQ(Softwares().ExportSoftware(1, Report.string()), erDone);

  Load(Report);
  EXPECT_EQ(Evaluate("document.querySelector('h1').textContent"), "Ordwell <b>Bold</b> Ü");
  EXPECT_EQ(Evaluate("document.title"), "Ordwell <b>Bold</b> Ü");
  // Zero means the <b> in the name and the <script> in the notes were written as text, not as
  // elements.
  EXPECT_EQ(Evaluate("document.querySelectorAll('h1 b, script').length"), "0");
  EXPECT_EQ(Evaluate("Array.from(document.querySelectorAll('.VersionInfo .VersionString'))"
                     ".map(e => e.textContent).join(',')"),
            "1.0,2.0");
  EXPECT_EQ(Evaluate("document.querySelectorAll('ol.ItemList').length"), "6");
  EXPECT_EQ(Evaluate("document.querySelector('.BugItem + ol li .ItemShortDesc').textContent"),
            "A <div>bug</div>");
}

}  // namespace
