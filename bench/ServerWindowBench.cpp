// The time until another program's commit shows in a window on a shared database: a real main
// window with the real WebKit view (run it under xvfb-run) on a PostgreSQL server the benchmark
// starts itself, showing a version's items page, while another connection commits a new
// product, round after round. From the commit's return, the time until (1) the tree shows the
// product and (2) the page shown has been read again (its new document's "load finished"),
// against the time a bare libpq client LISTENing on the same channel takes to receive the same
// commit's notification (waiting in poll() on its socket, on a thread of its own). Medians and
// maxima; without PostgreSQL the row says why and is skipped.
// Usage: ordwell_server_window_bench [ROUNDS]
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BenchDataBase.h"
#include "BenchSupport.h"
#include "MainLoopWait.h"
#include "browser/CommandUrls.h"
#include "data/DataBaseAddress.h"
#include "data/Store.h"
#include "data/postgres/PgConnection.h"
#include "engine/PumpHook.h"
#include "engine/webkit/WebKitEngine.h"
#include "pgserver/PgServer.h"
#include "ui/Main.h"

namespace fs = std::filesystem;

namespace {

using TClock = std::chrono::steady_clock;

constexpr int PageItems = 200;
constexpr double WaitSeconds = 10.0;

double Milliseconds(TClock::duration Time) {
  return std::chrono::duration<double, std::milli>(Time).count();
}

struct TFigure {
  double Median = 0;
  double Max = 0;
};

TFigure Summarise(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return {Values[Values.size() / 2], Values.back()};
}

int Finished = 0;

void OnLoadChanged(GtkWidget*, int Event, gpointer) {
  constexpr int LoadFinished = 3;  // WEBKIT_LOAD_FINISHED
  if (Event == LoadFinished) ++Finished;
}

using TPgConnPtr = std::unique_ptr<PGconn, decltype(&PQfinish)>;

// A client of nothing but libpq, LISTENing on the program's channel.
class TBareListener {
 public:
  explicit TBareListener(const std::string& Uri) : FConn(PQconnectdb(Uri.c_str()), &PQfinish) {
    if (PQstatus(FConn.get()) != CONNECTION_OK)
      throw std::runtime_error(std::string("bare client: ") + PQerrorMessage(FConn.get()));
    const std::unique_ptr<PGresult, decltype(&PQclear)> Result(
        PQexec(FConn.get(), (std::string("LISTEN ") + PgChangesChannel).c_str()), &PQclear);
    if (PQresultStatus(Result.get()) != PGRES_COMMAND_OK)
      throw std::runtime_error(std::string("bare client: ") + PQerrorMessage(FConn.get()));
  }

  // On a thread of its own: waits in poll() until a notification on the channel is in, and
  // keeps the time it came. Ready() holds once it waits.
  void Start() {
    FReady = false;
    FReceived = {};
    FThread = std::thread([this] {
      pollfd Socket{PQsocket(FConn.get()), POLLIN, 0};
      FReady = true;
      const auto Deadline = TClock::now() + std::chrono::duration<double>(WaitSeconds);
      while (TClock::now() < Deadline) {
        if (::poll(&Socket, 1, 100) < 0) return;
        if (!PQconsumeInput(FConn.get())) return;
        bool Heard = false;
        while (PGnotify* Notice = PQnotifies(FConn.get())) {
          Heard = Heard || std::strcmp(Notice->relname, PgChangesChannel) == 0;
          PQfreemem(Notice);
        }
        if (Heard) {
          FReceived = TClock::now();
          return;
        }
      }
    });
    while (!FReady) std::this_thread::yield();
  }
  ~TBareListener() {
    if (FThread.joinable()) FThread.join();
  }
  TBareListener(const TBareListener&) = delete;
  TBareListener& operator=(const TBareListener&) = delete;

  // When the notification came; the epoch when none came in time.
  TClock::time_point Received() {
    FThread.join();
    return FReceived;
  }

 private:
  TPgConnPtr FConn;
  std::thread FThread;
  std::atomic<bool> FReady = false;
  TClock::time_point FReceived;
};

}  // namespace

int main(int argc, char** argv) {
  const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("Another program's commit in a window on the shared database:\n");
  if (const std::string Why = TKTestPgServer::Missing(); !Why.empty()) {
    std::printf("  skipped: %s\n", Why.c_str());
    return 0;
  }
  try {
    // The window's settings and cache stay in the benchmark's folder.
    const std::string Work = BenchDataFolder() + "/server-window";
    fs::remove_all(Work);
    fs::create_directories(Work);
    for (const char* Name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
      setenv(Name, (Work + "/" + Name).c_str(), 1);

    TKTestPgServer Server;
    const std::string Database = Server.NewDatabase();
    const std::string Uri = Server.Uri(Database);
    // The tables as the program makes them, and a version whose items page the window shows.
    TPgConnection Other(Uri);
    Server.Admin(
        "INSERT INTO ordwell.software(SoftwareName,CreatedTime,Status,Notes) "
        "VALUES('Shown',45000,0,'');"
        "INSERT INTO ordwell.versions(SoftwareID,VersionNumber,VersionString,VersionName,"
        "Status,StartTime,EndTime) VALUES(1,1,'1.0','First',0,45000,45001);"
        "INSERT INTO ordwell.Items(SoftwareID,VersionID,SortDescription,Notes,ItemType,Status,"
        "CreatedTime) SELECT 1,1,'Item '||n,'Notes of item '||n,n%3,n%2,45000 FROM "
        "generate_series(1," +
            std::to_string(PageItems) + ") AS n",
        Database);
    TBareListener Bare(Uri);

    InstallPumpHook();
    auto Application = Gtk::Application::create("com.kalvoro.Ordwell.ServerWindowBench",
                                                Gio::APPLICATION_NON_UNIQUE);
    Application->register_application();
    // As the program starts on "--database URI".
    DataStore().UseDataBase(TKTDataBaseAddress::Parse(Uri));
    DataStore().StartDataAccess(true);
    CefUseWebKitEngine();
    auto Form = std::make_unique<TKwMainForm>();
    g_signal_connect(Form->chrmInterface.Widget(), "load-changed", G_CALLBACK(OnLoadChanged),
                     nullptr);
    Form->set_title("Ordwell");
    Form->show();
    if (!PumpUntil([] { return Finished > 0; }, 120.0))
      throw std::runtime_error("the first page did not finish loading");
    const std::string Page = ItemsPageUrl(1, 1);
    const int Before = Finished;
    Form->chrmInterface.Load(Page);
    if (!PumpUntil([&] { return Finished > Before; }, 120.0))
      throw std::runtime_error("the items page did not finish loading");
    const auto TreeRows = [&] { return Form->FTreeStore->children().size(); };

    // One round unmeasured, then the measured ones.
    std::vector<double> Tree, Reread, Anchor;
    for (int Round = 0; Round <= Rounds; ++Round) {
      // Quiet first: nothing left of the round before (a late second reload) counts here.
      PumpUntil([] { return false; }, 0.3);
      const std::string Name = "Round " + std::to_string(Round);
      const std::size_t Rows = TreeRows();
      const int Loads = Finished;
      Bare.Start();
      Other.ExecSQL("INSERT INTO software(SoftwareName,Notes,CreatedTime,Status) VALUES('" + Name +
                    "','',45000,0)");
      const auto Committed = TClock::now();
      if (!PumpUntil([&] { return TreeRows() == Rows + 1; }, WaitSeconds))
        throw std::runtime_error("the tree did not show the new product");
      const auto Shown = TClock::now();
      if (!PumpUntil([&] { return Finished > Loads; }, WaitSeconds))
        throw std::runtime_error("the page was not read again");
      const auto Read = TClock::now();
      const auto Heard = Bare.Received();
      if (Heard == TClock::time_point{})
        throw std::runtime_error("the bare client received no notification");
      // Outside the timing: the row is the product committed, by its name.
      const auto Products = Form->FTreeStore->children();
      if (std::none_of(Products.begin(), Products.end(),
                       [&](const auto& Row) { return Form->FTreeStore->TextAt(Row) == Name; }))
        throw std::runtime_error("the tree does not name the new product");
      if (Form->chrmInterface.CurrentUrl() != Page)
        throw std::runtime_error("the window left the page: " + Form->chrmInterface.CurrentUrl());
      if (Round == 0) continue;
      Tree.push_back(Milliseconds(Shown - Committed));
      Reread.push_back(Milliseconds(Read - Committed));
      Anchor.push_back(Milliseconds(Heard - Committed));
    }
    const TFigure OfTree = Summarise(Tree), OfPage = Summarise(Reread), OfBare = Summarise(Anchor);
    PrintLoad();
    std::printf(
        "  time until a change shows in a second window (a product added by another "
        "connection; the window on a version's %d-item page), from the commit's return, %d "
        "rounds (goal: within a second):\n"
        "    tree shows it:                      median %7.2f ms, max %7.2f ms\n"
        "    page read again (load finished):    median %7.2f ms, max %7.2f ms\n"
        "    bare libpq client LISTENing hears:  median %7.2f ms, max %7.2f ms\n"
        "    window shows the change / bare LISTEN client receives it: tree %.0f, page %.0f\n",
        PageItems, Rounds, OfTree.Median, OfTree.Max, OfPage.Median, OfPage.Max, OfBare.Median,
        OfBare.Max, Ratio(OfTree.Median, OfBare.Median), Ratio(OfPage.Median, OfBare.Median));

    // The window goes before the database it uses, as the program ends.
    Form.reset();
    DataStore().CloseConnection();
    DataStore().ReleaseDataAccess();
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "ordwell_server_window_bench: %s\n", Error.what());
    return 1;
  }
  return 0;
}
