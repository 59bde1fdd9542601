#include "PageFigures.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "BenchSupport.h"
#include "MainLoopWait.h"
#include "ServeFiles.h"

namespace {

struct TAnswer {
  std::optional<std::string> Text;
};

void OnEvaluated(GObject* View, GAsyncResult* Result, gpointer Data) {
  auto* Answer = static_cast<TAnswer*>(Data);
  GError* Error = nullptr;
  JSCValue* Value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(View), Result, &Error);
  if (Value == nullptr) {
    Answer->Text = "";
    g_error_free(Error);
    return;
  }
  gchar* Text = jsc_value_to_string(Value);
  Answer->Text = Text;
  g_free(Text);
  g_object_unref(Value);
}

// The value of Expression in View's page, as text ("" on an error or after 10 s).
std::string Evaluate(GtkWidget* View, const std::string& Expression) {
  TAnswer Answer;
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(View), Expression.c_str(), -1, nullptr,
                                      nullptr, nullptr, OnEvaluated, &Answer);
  PumpUntil([&] { return Answer.Text.has_value(); }, 10.0);
  // An answer still to come writes into Answer: wait for it rather than leave it dangling.
  while (!Answer.Text) g_main_context_iteration(nullptr, TRUE);
  return *Answer.Text;
}

// Asks Expression every 10 ms until it is "true", at most Seconds.
bool WaitInPage(GtkWidget* View, const std::string& Expression, double Seconds) {
  const gint64 End = g_get_monotonic_time() + static_cast<gint64>(Seconds * 1e6);
  while (g_get_monotonic_time() < End) {
    if (Evaluate(View, Expression) == "true") return true;
    bool Slept = false;
    const guint Timer = g_timeout_add(
        10,
        [](gpointer Flag) -> gboolean {
          *static_cast<bool*>(Flag) = true;
          return G_SOURCE_REMOVE;
        },
        &Slept);
    PumpUntil([&] { return Slept; }, 1.0);
    if (!Slept) g_source_remove(Timer);
  }
  return false;
}

// The new document has every entry in and its script done.
constexpr const char* WholeExpression =
    "typeof BenchOld === 'undefined' && document.readyState === 'complete' &&"
    " !(window.Ordwell && Ordwell.Fill && !Ordwell.Fill.Whole())";

// One load: its first paint (from the page's own timeline) and when it was whole, from the
// request on; with Scroll, the largest frame gap while scrolled from the first screen on.
bool LoadOnce(GtkWidget* View, const std::function<void()>& Load, bool Scroll, double& FirstPaint,
              double& Whole, double& Gap) {
  Evaluate(View, "window.BenchOld = 1");
  const gint64 Start = g_get_monotonic_time();
  Load();
  if (Scroll) {
    if (!WaitInPage(View,
                    "typeof BenchOld === 'undefined' &&"
                    " performance.getEntriesByName('first-contentful-paint').length > 0",
                    120.0))
      return false;
    // Down and back up, 200 pixels a frame, for 150 frames and until the page is whole.
    Evaluate(View,
             "(window.BenchGaps = [], window.BenchLast = 0, window.BenchFrames = 0,"
             " window.BenchStep = 200, (function frame(time) {"
             "  if (BenchLast) BenchGaps.push(time - BenchLast);"
             "  BenchLast = time;"
             "  var before = scrollY; scrollBy(0, BenchStep);"
             "  if (scrollY === before) BenchStep = -BenchStep;"
             "  var whole = !(window.Ordwell && Ordwell.Fill && !Ordwell.Fill.Whole());"
             "  if (++BenchFrames < 150 || !whole) requestAnimationFrame(frame);"
             "  else window.BenchScrolled = true;"
             " })(performance.now()), 1)");
    if (!WaitInPage(View, "window.BenchScrolled === true", 300.0)) return false;
    Gap = std::stod(Evaluate(View, "Math.max.apply(null, BenchGaps)"));
  }
  if (!WaitInPage(View, WholeExpression, 300.0)) return false;
  // Whole as this process sees it (asked every 10 ms): a document loaded from a string has no
  // navigation timing to read it from.
  Whole = static_cast<double>(g_get_monotonic_time() - Start) / 1000.0;
  FirstPaint = std::stod(Evaluate(View,
                                  "(performance.getEntriesByName('first-contentful-paint')[0] ||"
                                  " {startTime: -1}).startTime"));
  return true;
}

}  // namespace

TPageFigures TimePage(GtkWidget* View, const std::function<void()>& Load, int Runs) {
  TPageFigures Result;
  double FirstPaint = 0.0, Whole = 0.0, Gap = 0.0;
  if (!LoadOnce(View, Load, false, FirstPaint, Whole, Gap)) return Result;  // warm-up
  std::vector<double> FirstPaints, Wholes;
  for (int Run = 0; Run < Runs; ++Run) {
    if (!LoadOnce(View, Load, false, FirstPaint, Whole, Gap)) return Result;
    FirstPaints.push_back(FirstPaint);
    Wholes.push_back(Whole);
  }
  Result.FirstPaint = Median(FirstPaints);
  Result.Whole = Median(Wholes);
  if (LoadOnce(View, Load, true, FirstPaint, Whole, Gap)) Result.LargestGap = Gap;
  return Result;
}

TBareView::TBareView(const std::string& Folder) : FFolder(Folder) {
  WebKitWebContext* Context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(Context, "files", ServeFolderFile, &FFolder, nullptr);
  FView = webkit_web_view_new_with_context(Context);
  g_object_unref(Context);
  FWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(FWindow), 1100, 760);
  gtk_container_add(GTK_CONTAINER(FWindow), FView);
  gtk_widget_show_all(FWindow);
  gtk_widget_hide(FWindow);
}

TBareView::~TBareView() {
  gtk_widget_destroy(FWindow);
}

TPageFigures TBareView::Time(const std::string& Page, int Runs) {
  const std::string Bare = WithoutScript(Page);
  gtk_window_present(GTK_WINDOW(FWindow));
  const TPageFigures Result = TimePage(
      FView,
      [&] { webkit_web_view_load_html(WEBKIT_WEB_VIEW(FView), Bare.c_str(), "files://Res/"); },
      Runs);
  gtk_widget_hide(FWindow);
  return Result;
}

std::string WithoutScript(const std::string& Page) {
  std::string Result;
  std::size_t At = 0;
  for (;;) {
    const std::size_t Begin = Page.find("<script", At);
    if (Begin == std::string::npos) break;
    const std::size_t End = Page.find("</script>", Begin);
    if (End == std::string::npos) break;
    Result.append(Page, At, Begin - At);
    At = End + 9;
    // The line the element stood on goes with it.
    if (Page.compare(At, 2, "\r\n") == 0) At += 2;
  }
  Result.append(Page, At);
  return Result;
}

std::string Compare(double Ours, double Bare) {
  char Text[96];
  std::snprintf(Text, sizeof Text, "%.0f / %.0f ms = %.2f", Ours, Bare,
                Bare > 0.0 ? Ours / Bare : 0.0);
  return Text;
}
