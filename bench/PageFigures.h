// A page's figures in the real window against a bare WebKitGTK view showing the same final
// document without its script, in the same run: the first paint and the time until the
// page is whole and usable (every entry in, its script done), medians of several loads after
// a warm-up load, and the largest gap between frames while the page is scrolled by script
// from the first screen on.
#pragma once

#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

struct TPageFigures {
  double FirstPaint = -1.0;  // milliseconds from the request to the first contentful paint
  double Whole = -1.0;       // milliseconds from the request to the page whole and usable
  double LargestGap = -1.0;  // milliseconds, the largest gap between frames while scrolling
};

// Times loads of View (a WebKitWebView) started by Load: Runs timed loads after one warm-up
// load, then one load scrolled from its first screen on.
TPageFigures TimePage(GtkWidget* View, const std::function<void()>& Load, int Runs);

// A bare GTK window with a WebKitGTK view of its own web context, serving files://Res/ from
// Folder (the program's Interfaces folder), as large as the window of the program.
class TBareView {
 public:
  explicit TBareView(const std::string& Folder);
  ~TBareView();
  TBareView(const TBareView&) = delete;
  TBareView& operator=(const TBareView&) = delete;

  // The figures of Page (an answer of the program, whole) shown without its script.
  TPageFigures Time(const std::string& Page, int Runs);
  GtkWidget* View() const { return FView; }

 private:
  std::string FFolder;
  GtkWidget* FWindow = nullptr;
  GtkWidget* FView = nullptr;
};

// Page without its <script> elements.
std::string WithoutScript(const std::string& Page);

// "ours / bare" with both figures and their ratio, for a line of the report.
std::string Compare(double Ours, double Bare);
