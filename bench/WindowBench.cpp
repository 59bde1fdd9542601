// The large database in the real main window with the real WebKit view (run it under
// xvfb-run): time from the start of the process to the first page, then the version page of
// a product with 100 versions and the page of a version with 5,000 items, each from the load
// to WebKit's "load finished" (median of several loads), the export of a product with
// 100 versions x 1,000 items through the window's Export, and the peak memory of the
// program process and of WebKit's helper processes.
#include <dirent.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchDataBase.h"
#include "BenchSupport.h"
#include "LargeDataBase.h"
#include "MainLoopWait.h"
#include "PageFigures.h"
#include "base/ProgramDir.h"
#include "browser/CommandUrls.h"
#include "browser/PageBuilders.h"
#include "data/DataAccess.h"
#include "data/sqlite/DataBase.h"
#include "engine/PumpHook.h"
#include "engine/webkit/WebKitEngine.h"
#include "ui/Main.h"
#include "ui/Prompts.h"

namespace {

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point Start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
}

// Seconds this process has been running, from its start time in /proc/self/stat.
double ProcessAgeSeconds() {
  std::ifstream Stat("/proc/self/stat");
  std::string Text((std::istreambuf_iterator<char>(Stat)), std::istreambuf_iterator<char>());
  std::istringstream Fields(Text.substr(Text.rfind(')') + 2));
  std::string Field;
  for (int I = 3; I <= 22; ++I) Fields >> Field;  // field 22: start time in clock ticks
  const double Start = std::stod(Field) / static_cast<double>(sysconf(_SC_CLK_TCK));
  std::ifstream Uptime("/proc/uptime");
  double Now = 0.0;
  Uptime >> Now;
  return Now - Start;
}

// A field of /proc/PID/status in kB (VmHWM: peak resident set), -1 when unreadable.
long StatusKilobytes(const std::string& Pid, const std::string& Field) {
  std::ifstream Status("/proc/" + Pid + "/status");
  std::string Line;
  while (std::getline(Status, Line)) {
    if (Line.rfind(Field + ":", 0) == 0) return std::stol(Line.substr(Field.size() + 1));
  }
  return -1;
}

std::string ParentOf(const std::string& Pid) {
  std::ifstream Status("/proc/" + Pid + "/status");
  std::string Line;
  while (std::getline(Status, Line)) {
    if (Line.rfind("PPid:", 0) == 0) return std::to_string(std::stol(Line.substr(5)));
  }
  return "";
}

// Every process below this one (WebKit's web and network processes), with its name.
std::vector<std::pair<std::string, std::string>> Descendants() {
  std::vector<std::pair<std::string, std::string>> All;  // pid, parent
  if (DIR* Proc = opendir("/proc")) {
    while (dirent* Entry = readdir(Proc)) {
      const std::string Name = Entry->d_name;
      if (!Name.empty() && std::all_of(Name.begin(), Name.end(), ::isdigit)) {
        All.emplace_back(Name, ParentOf(Name));
      }
    }
    closedir(Proc);
  }
  std::vector<std::string> Found{std::to_string(getpid())};
  std::vector<std::pair<std::string, std::string>> Result;
  for (std::size_t I = 0; I < Found.size(); ++I) {
    for (const auto& [Pid, Parent] : All) {
      if (Parent != Found[I]) continue;
      Found.push_back(Pid);
      std::ifstream Comm("/proc/" + Pid + "/comm");
      std::string Command;
      std::getline(Comm, Command);
      Result.emplace_back(Pid, Command);
    }
  }
  return Result;
}

// CPU seconds (user + system) used so far by this process and every process below it (the
// web process that parses and lays out the page): unlike the wall clock, it does not grow
// with what else the machine runs.
double ProcessTreeCpuSeconds() {
  const auto Cpu = [](const std::string& Pid) {
    std::ifstream Stat("/proc/" + Pid + "/stat");
    std::string Text((std::istreambuf_iterator<char>(Stat)), std::istreambuf_iterator<char>());
    if (Text.empty()) return 0.0;
    std::istringstream Fields(Text.substr(Text.rfind(')') + 2));
    std::string Field;
    double Ticks = 0.0;
    for (int I = 3; I <= 15; ++I) {
      Fields >> Field;
      if (I >= 14) Ticks += std::stod(Field);  // fields 14, 15: user and system time
    }
    return Ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  };
  double Seconds = Cpu(std::to_string(getpid()));
  for (const auto& Process : Descendants()) Seconds += Cpu(Process.first);
  return Seconds;
}

struct TLoadWatch {
  int Finished = 0;
};

void OnLoadChanged(GtkWidget*, int Event, gpointer Data) {
  constexpr int LoadFinished = 3;  // WEBKIT_LOAD_FINISHED
  if (Event == LoadFinished) ++static_cast<TLoadWatch*>(Data)->Finished;
}

// Loads Url in the window and returns the milliseconds until WebKit finished the load; adds
// the CPU milliseconds all processes spent on it to *Cpu.
double TimeLoad(TKwMainForm& Form, TLoadWatch& Watch, const std::string& Url,
                std::vector<double>* Cpu = nullptr) {
  const int Before = Watch.Finished;
  const double CpuBefore = ProcessTreeCpuSeconds();
  const auto Start = TClock::now();
  Form.chrmInterface.Load(Url);
  if (!PumpUntil([&] { return Watch.Finished > Before; }, 120.0)) return -1.0;
  const double Milliseconds = MillisecondsSince(Start);
  if (Cpu) Cpu->push_back((ProcessTreeCpuSeconds() - CpuBefore) * 1000.0);
  return Milliseconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int Runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // "--pages" times the first page and the two long pages only, without the export;
  // "--first-page" ends once the first page is shown (whole-process start-up figures).
  const std::string Mode = argc > 2 ? argv[2] : "";
  const bool PagesOnly = Mode == "--pages";
  // "--figures 500" or "--figures 5000": the items page of that many items against a bare
  // view of the same final document without its script (a database of its own for 500).
  const int FigureItems = Mode == "--figures" && argc > 3 ? std::atoi(argv[3]) : 0;
  // Made before the clock starts, as the user's database is there before the program.
  const std::string Path = FigureItems == 500
                               ? BenchDataBase(BenchDataFolder(), TBenchShape{1, 1, 500})
                               : LargeDataBase();
  const double AgeAtMain = ProcessAgeSeconds();
  const auto MainStart = TClock::now();

  InstallPumpHook();
  sqlite3_initialize();
  auto Application =
      Gtk::Application::create("com.kalvoro.Ordwell.WindowBench", Gio::APPLICATION_NON_UNIQUE);
  Application->register_application();
  CefUseWebKitEngine();
  GlobalDataBase = std::make_unique<TSQLiteDatabase>(Path);
  GlobalDataAccess = std::make_shared<TKCDataAccess>();

  TLoadWatch Watch;
  auto Form = std::make_unique<TKwMainForm>();
  g_signal_connect(Form->chrmInterface.Widget(), "load-changed", G_CALLBACK(OnLoadChanged), &Watch);
  Form->set_title("Ordwell");
  Form->show();
  if (!PumpUntil([&] { return Watch.Finished > 0; }, 120.0)) {
    std::fprintf(stderr, "the first page did not finish loading\n");
    return 1;
  }
  // The anchor ends as its page finishes, leaving its window and view as they are: so does
  // this, or the figure would add the teardown of the window, the view and the connection.
  if (Mode == "--first-page") std::exit(0);
  if (FigureItems > 0) {
    const std::int32_t Software = FigureItems == 500 ? 1 : LargePageSoftware;
    const std::int32_t Version = FigureItems == 500 ? 1 : LargePageVersion;
    const std::string Url = ItemsPageUrl(Software, Version);
    const TPageFigures Ours = TimePage(
        Form->chrmInterface.Widget(), [&] { Form->chrmInterface.Load(Url); }, Runs);
    TBareView Bare(ProgramDir() + "Interfaces");
    const TPageFigures Floor = Bare.Time(BuildItemsPage(Software, Version, itAll), Runs);
    std::printf(
        "items page of %d items, ours / bare view of the same document without script, "
        "medians of %d loads after a warm-up:\n"
        "    first paint %s\n    whole and usable %s\n    largest frame gap while scrolled "
        "%s\n",
        FigureItems, Runs, Compare(Ours.FirstPaint, Floor.FirstPaint).c_str(),
        Compare(Ours.Whole, Floor.Whole).c_str(),
        Compare(Ours.LargestGap, Floor.LargestGap).c_str());
    return 0;
  }
  const double FirstPage = MillisecondsSince(MainStart);
  std::printf(
      "first page (files://Res/Index.html) shown: %.0f ms after main, %.0f ms after the "
      "process started; tree: %u products\n",
      FirstPage, FirstPage + AgeAtMain * 1000.0, Form->FTreeStore->children().size());

  const std::string Versions = VersionsPageUrl(LargePageSoftware);
  const std::string Items = ItemsPageUrl(LargePageSoftware, LargePageVersion);
  std::vector<double> VersionTimes, ItemTimes, VersionCpu, ItemCpu;
  for (int I = 0; I < Runs; ++I) {
    VersionTimes.push_back(TimeLoad(*Form, Watch, Versions, &VersionCpu));
    ItemTimes.push_back(TimeLoad(*Form, Watch, Items, &ItemCpu));
  }
  std::printf(
      "version page (100 versions) in the window: median %.0f ms of %d loads (CPU of all "
      "processes %.0f ms)\n",
      Median(VersionTimes), Runs, Median(VersionCpu));
  std::printf(
      "item page (5,000 items) in the window: median %.0f ms of %d loads (CPU of all processes "
      "%.0f ms)\n",
      Median(ItemTimes), Runs, Median(ItemCpu));

  if (PagesOnly) return 0;
  const auto Report = std::filesystem::path(BenchDataFolder()) / "reports" / "window-large.html";
  std::filesystem::create_directories(Report.parent_path());
  SetSaveDialogHook([&](const TKTSaveDialogRequest&) { return std::optional(Report.string()); });
  SetMessageBoxHook([](const TKTMessageBoxRequest& Request) {
    std::fprintf(stderr, "message: %s\n", Request.Text.c_str());
    return 1;
  });
  std::vector<double> ExportTimes;
  for (int I = 0; I < Runs; ++I) {
    const auto Start = TClock::now();
    Form->Export(LargeExportSoftware);
    ExportTimes.push_back(MillisecondsSince(Start));
  }
  std::printf("export (100 versions x 1,000 items, %.1f MB) through the window: median %.0f ms\n",
              static_cast<double>(std::filesystem::file_size(Report)) / 1048576.0,
              Median(ExportTimes));

  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  std::printf("peak resident set: program process %.1f MB",
              static_cast<double>(Usage.ru_maxrss) / 1024.0);
  for (const auto& [Pid, Command] : Descendants()) {
    const long Peak = StatusKilobytes(Pid, "VmHWM");
    if (Peak > 0) std::printf(", %s %.1f MB", Command.c_str(), static_cast<double>(Peak) / 1024.0);
  }
  std::printf("\n");

  Form.reset();
  GlobalDataAccess.reset();
  CloseDataBase();
  return 0;
}
