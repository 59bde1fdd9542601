// The search results page in the real main window with the real WebKit view (run it under
// xvfb-run): a query with about 500 matching items on the large database, from the load to
// WebKit's "load finished" (median of several loads, the index already built), against the
// item page of a version with 5,000 items in the same run. First of all, the first search
// typed right after the start, while the index is prepared beside the window from the user's
// cache: the time to its results and the longest the main loop stood still meanwhile.
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchDataBase.h"
#include "LargeDataBase.h"
#include "MainLoopWait.h"
#include "PageFigures.h"
#include "base/ProgramDir.h"
#include "browser/CommandUrls.h"
#include "browser/SearchPage.h"
#include "data/DataAccess.h"
#include "data/search/Search.h"
#include "data/sqlite/DataBase.h"
#include "engine/PumpHook.h"
#include "engine/webkit/WebKitEngine.h"
#include "ui/Main.h"

namespace {

using TClock = std::chrono::steady_clock;

int Finished = 0;

void OnLoadChanged(GtkWidget*, int Event, gpointer) {
  constexpr int LoadFinished = 3;  // WEBKIT_LOAD_FINISHED
  if (Event == LoadFinished) ++Finished;
}

// Median milliseconds from Load(Url) to "load finished" over Runs loads.
double MedianLoad(TKwMainForm& Form, const std::string& Url, int Runs) {
  std::vector<double> Times;
  for (int Run = 0; Run < Runs; ++Run) {
    const int Before = Finished;
    const auto Start = TClock::now();
    Form.chrmInterface.Load(Url);
    if (!PumpUntil([&] { return Finished > Before; }, 120.0)) return -1.0;
    Times.push_back(std::chrono::duration<double, std::milli>(TClock::now() - Start).count());
  }
  std::sort(Times.begin(), Times.end());
  return Times[Times.size() / 2];
}

// Of filter combinations on one version string, the query whose item count is nearest 500.
std::string QueryNear500(std::size_t& Hits) {
  std::string Best;
  long BestDistance = -1;
  for (int Version = 1; Version <= 9; ++Version) {
    for (const char* Type : {"bug", "need", "fixed"}) {
      for (const char* Status : {"waiting", "processing", "finished"}) {
        const std::string Query =
            "version:1.0." + std::to_string(Version) + " type:" + Type + " status:" + Status;
        const std::size_t Count =
            GlobalDataAccess->GetSearch()->Find(*GlobalDataBase, Query).ItemCount;
        const long Distance = std::labs(static_cast<long>(Count) - 500);
        if (BestDistance < 0 || Distance < BestDistance) {
          BestDistance = Distance;
          Best = Query;
          Hits = Count;
        }
      }
    }
  }
  return Best;
}

// The longest time between two turns of the main loop while it runs: a timer asks every
// millisecond, so a turn that stood still shows as a gap.
class TStallMeter {
 public:
  TStallMeter() : FLast(TClock::now()), FTimer(g_timeout_add(1, &TStallMeter::Tick, this)) {}
  ~TStallMeter() { g_source_remove(FTimer); }
  TStallMeter(const TStallMeter&) = delete;
  TStallMeter& operator=(const TStallMeter&) = delete;
  double LongestMs() const { return FLongest; }

 private:
  static gboolean Tick(gpointer Data) {
    auto* Self = static_cast<TStallMeter*>(Data);
    const auto Now = TClock::now();
    Self->FLongest = std::max(Self->FLongest,
                              std::chrono::duration<double, std::milli>(Now - Self->FLast).count());
    Self->FLast = Now;
    return G_SOURCE_CONTINUE;
  }
  TClock::time_point FLast;
  double FLongest = 0;
  guint FTimer;
};

// The index kept in the cache for the next start, as a window closing leaves it.
void KeepIndex(const std::string& Path) {
  TSQLiteDatabase DataBase(Path);
  TKCSearch Search;
  Search.Refresh(DataBase);
  Search.Keep(DataBase);
}

}  // namespace

int main(int argc, char** argv) {
  const int Runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::string Path = LargeDataBase();
  setenv("XDG_CACHE_HOME", (BenchDataFolder() + "/cache").c_str(), 1);
  KeepIndex(Path);
  InstallPumpHook();
  sqlite3_initialize();
  auto Application = Gtk::Application::create("com.kalvoro.Ordwell.SearchWindowBench",
                                              Gio::APPLICATION_NON_UNIQUE);
  Application->register_application();
  CefUseWebKitEngine();
  GlobalDataBase = std::make_unique<TSQLiteDatabase>(Path);
  GlobalDataAccess = std::make_shared<TKCDataAccess>();

  auto Form = std::make_unique<TKwMainForm>();
  g_signal_connect(Form->chrmInterface.Widget(), "load-changed", G_CALLBACK(OnLoadChanged),
                   nullptr);
  Form->set_title("Ordwell");
  Form->show();
  if (!PumpUntil([] { return Finished > 0; }, 120.0)) {
    std::fprintf(stderr, "the first page did not finish loading\n");
    return 1;
  }
  {
    // The time to the results page and the longest the main loop stood still meanwhile.
    const auto Search = [&](double& Stall, bool Typed) {
      const TStallMeter Meter;
      const int Before = Finished;
      const auto Start = TClock::now();
      // Typed into the field, the search waits beside the window for an index still being
      // prepared; an address loaded as such waits on the main loop.
      if (Typed)
        Form->edtSearch.set_text("crash");
      else
        Form->chrmInterface.Load(SearchPageUrl("crash"));
      if (!PumpUntil([&] { return Finished > Before; }, 120.0)) return -1.0;
      Stall = Meter.LongestMs();
      return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
    };
    // As the start does: the preparation starts when the first page is shown, and the
    // search typed at once finds it still running.
    GlobalDataAccess->GetSearch()->Prepare(*GlobalDataBase);
    double FirstStall = 0;
    const double First = Search(FirstStall, true);
    // The same page again with the index in hand, after another page.
    const int Before = Finished;
    Form->chrmInterface.Load(ItemsPageUrl(LargePageSoftware, LargePageVersion));
    if (!PumpUntil([&] { return Finished > Before; }, 120.0)) return 1;
    double LaterStall = 0;
    const double Later = Search(LaterStall, false);
    std::printf(
        "first search right after the start (\"crash\" typed in the field, index prepared from the "
        "cache): "
        "results in %.0f ms, main loop still for at most %.0f ms (goal <= 100 ms); the same "
        "search later: %.0f ms, still for at most %.0f ms; taken from the cache %zu time(s), "
        "built %zu time(s)\n",
        First, FirstStall, Later, LaterStall, GlobalDataAccess->GetSearch()->Loads(),
        GlobalDataAccess->GetSearch()->Builds());
  }
  std::size_t Hits = 0;
  const std::string Query = QueryNear500(Hits);
  const double Search = MedianLoad(*Form, SearchPageUrl(Query), Runs);
  const double Items = MedianLoad(*Form, ItemsPageUrl(LargePageSoftware, LargePageVersion), Runs);
  std::printf(
      "search results page (%zu items, \"%s\") in the window: median %.0f ms of %d loads "
      "(limit 150 ms)\n"
      "anchor, item page (5,000 items): median %.0f ms; results page / anchor = %.2f\n",
      Hits, Query.c_str(), Search, Runs, Items, Items > 0 ? Search / Items : 0.0);

  // The results page against a bare view of the same document without its script.
  const std::string Url = SearchPageUrl(Query);
  const TPageFigures Ours = TimePage(
      Form->chrmInterface.Widget(), [&] { Form->chrmInterface.Load(Url); }, Runs);
  TBareView Bare(ProgramDir() + "Interfaces");
  const TPageFigures Floor = Bare.Time(BuildSearchPage(Query), Runs);
  std::printf(
      "search results page (%zu items), ours / bare view of the same document without script, "
      "medians of %d loads after a warm-up:\n"
      "    first paint %s\n    whole and usable %s\n    largest frame gap while scrolled %s\n",
      Hits, Runs, Compare(Ours.FirstPaint, Floor.FirstPaint).c_str(),
      Compare(Ours.Whole, Floor.Whole).c_str(), Compare(Ours.LargestGap, Floor.LargestGap).c_str());

  Form.reset();
  GlobalDataAccess.reset();
  CloseDataBase();
  return 0;
}
