// Times two whole processes in turn - A B A B ... - and prints, for each, the median wall time
// from start to exit and the median peak resident set, then A / B for both, taken from the
// same run so that the machine's drift hits both alike. Every pair's ratio is printed too,
// as a goal may hold for each run and not only for the median. The memory of all processes
// is the sum of the peak resident sets of the process and of every process it started
// (WebKit's web and network processes), each read from /proc while it runs.
//   ordwell_process_pair RUNS LABEL_A LABEL_B -- COMMAND_A ... --vs COMMAND_B ...
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct TRun {
  double Milliseconds = 0.0;
  double PeakMB = 0.0;
  // The process and all it started, each at its own peak.
  double AllPeakMB = 0.0;
  // CPU time (user and system) of the process and all it started: unlike the wall time it
  // hardly grows with the machine's load, so it tells the two programs' own work apart.
  double AllCpuMilliseconds = 0.0;
};

// A file of /proc/PID, "" when the process is gone. Read with read(2): a stream reading a
// process that ends meanwhile raises (ESRCH) instead of ending.
std::string ProcFile(pid_t Pid, const char* Name) {
  const std::string Path = "/proc/" + std::to_string(Pid) + "/" + Name;
  const int File = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (File < 0) return "";
  std::string Text;
  char Buffer[4096];
  for (ssize_t Got; (Got = read(File, Buffer, sizeof Buffer)) > 0;)
    Text.append(Buffer, static_cast<std::size_t>(Got));
  close(File);
  return Text;
}

// User and system time of Pid alone in clock ticks, -1 when it is gone.
long CpuTicks(pid_t Pid) {
  const std::string Text = ProcFile(Pid, "stat");
  if (Text.rfind(')') == std::string::npos) return -1;
  std::istringstream Fields(Text.substr(Text.rfind(')') + 2));
  std::string Field;
  long Ticks = 0;
  for (int I = 3; I <= 15; ++I) {
    Fields >> Field;
    if (I >= 14) Ticks += std::stol(Field);  // fields 14, 15: user and system time
  }
  return Ticks;
}

// A field of /proc/PID/status in kB (PPid is no size, but is read the same way), -1 when the
// process is gone.
long StatusField(pid_t Pid, const std::string& Field) {
  std::istringstream Status(ProcFile(Pid, "status"));
  std::string Line;
  while (std::getline(Status, Line)) {
    if (Line.rfind(Field + ":", 0) == 0) return std::stol(Line.substr(Field.size() + 1));
  }
  return -1;
}

// Root and the processes below it now.
std::vector<pid_t> ProcessTree(pid_t Root) {
  std::multimap<pid_t, pid_t> Children;
  if (DIR* Proc = opendir("/proc")) {
    while (dirent* Entry = readdir(Proc)) {
      const pid_t Pid = static_cast<pid_t>(std::atol(Entry->d_name));
      if (Pid <= 0) continue;
      const long Parent = StatusField(Pid, "PPid");
      if (Parent > 0) Children.emplace(static_cast<pid_t>(Parent), Pid);
    }
    closedir(Proc);
  }
  std::vector<pid_t> Found{Root};
  for (std::size_t I = 0; I < Found.size(); ++I) {
    const auto [First, Last] = Children.equal_range(Found[I]);
    for (auto It = First; It != Last; ++It) Found.push_back(It->second);
  }
  return Found;
}

// The peak resident set of each process of the tree as last read, by pid. Processes that
// leave the tree when their parent ends (the web process outliving the program by a moment)
// are still read by their pid.
class TTreePeaks {
 public:
  void Sample(pid_t Root) {
    for (pid_t Pid : ProcessTree(Root)) FSeen.insert(Pid);
    for (pid_t Pid : FSeen) {
      const long Kilobytes = StatusField(Pid, "VmHWM");
      if (Kilobytes > FPeaks[Pid]) FPeaks[Pid] = Kilobytes;
      const long Ticks = CpuTicks(Pid);
      if (Ticks > FTicks[Pid]) FTicks[Pid] = Ticks;
    }
  }
  // The CPU time last read of every process but Root.
  double OthersCpuMilliseconds(pid_t Root) const {
    long Ticks = 0;
    for (const auto& [Pid, Used] : FTicks)
      if (Pid != Root) Ticks += Used;
    return static_cast<double>(Ticks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  double SumMB() const {
    long Kilobytes = 0;
    for (const auto& [Pid, Peak] : FPeaks) Kilobytes += Peak;
    return static_cast<double>(Kilobytes) / 1024.0;
  }

 private:
  std::set<pid_t> FSeen;
  std::map<pid_t, long> FPeaks;
  std::map<pid_t, long> FTicks;
};

TRun RunOnce(std::vector<char*> Command) {
  Command.push_back(nullptr);
  const auto Start = std::chrono::steady_clock::now();
  const pid_t Child = fork();
  if (Child == 0) {
    execvp(Command[0], Command.data());
    _exit(127);
  }
  int Status = 0;
  rusage Usage{};
  // The tree is read every 20 ms beside the wait, which alone stops the clock.
  TTreePeaks Peaks;
  std::atomic<bool> Done = false;
  std::thread Sampler([&] {
    while (!Done) {
      Peaks.Sample(Child);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  wait4(Child, &Status, 0, &Usage);
  TRun Run;
  Run.Milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
  Done = true;
  Sampler.join();
  Run.PeakMB = static_cast<double>(Usage.ru_maxrss) / 1024.0;
  // WebKit's processes end just after the program: their last peaks are read as they go.
  for (int I = 0; I < 30; ++I) {
    Peaks.Sample(Child);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Run.AllPeakMB = Peaks.SumMB();
  const auto Milliseconds = [](const timeval& Time) {
    return static_cast<double>(Time.tv_sec) * 1000.0 + static_cast<double>(Time.tv_usec) / 1000.0;
  };
  // The program's own time from its end (with any helper it waited for), the others as read.
  Run.AllCpuMilliseconds = Milliseconds(Usage.ru_utime) + Milliseconds(Usage.ru_stime) +
                           Peaks.OthersCpuMilliseconds(Child);
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    std::fprintf(stderr, "%s failed\n", Command[0]);
  return Run;
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values.empty() ? 0.0 : Values[Values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: %s RUNS LABEL_A LABEL_B -- COMMAND_A ... --vs COMMAND_B ...\n",
                 argv[0]);
    return 2;
  }
  const int Runs = std::max(1, std::atoi(argv[1]));
  std::vector<char*> A, B;
  bool InB = false;
  for (int I = 5; I < argc; ++I) {
    if (std::string(argv[I]) == "--vs")
      InB = true;
    else
      (InB ? B : A).push_back(argv[I]);
  }
  RunOnce(A);  // warm the file cache for both
  RunOnce(B);
  std::vector<double> TimeA, TimeB, PeakA, PeakB, AllA, AllB, CpuA, CpuB, TimeRatio, PeakRatio,
      AllRatio, CpuRatio;
  for (int I = 0; I < Runs; ++I) {
    const TRun RunA = RunOnce(A), RunB = RunOnce(B);
    TimeA.push_back(RunA.Milliseconds);
    TimeB.push_back(RunB.Milliseconds);
    PeakA.push_back(RunA.PeakMB);
    PeakB.push_back(RunB.PeakMB);
    AllA.push_back(RunA.AllPeakMB);
    AllB.push_back(RunB.AllPeakMB);
    TimeRatio.push_back(RunA.Milliseconds / RunB.Milliseconds);
    PeakRatio.push_back(RunA.PeakMB / RunB.PeakMB);
    AllRatio.push_back(RunA.AllPeakMB / RunB.AllPeakMB);
    CpuA.push_back(RunA.AllCpuMilliseconds);
    CpuB.push_back(RunB.AllCpuMilliseconds);
    CpuRatio.push_back(RunA.AllCpuMilliseconds / RunB.AllCpuMilliseconds);
  }
  std::printf("    time of each pair:");
  for (double Ratio : TimeRatio) std::printf(" %.2f", Ratio);
  std::printf(" (highest %.2f)\n", *std::max_element(TimeRatio.begin(), TimeRatio.end()));
  std::printf("    time: %s %.0f ms / %s %.0f ms = %.2f (median of %d pairs)\n", argv[2],
              Median(TimeA), argv[3], Median(TimeB), Median(TimeRatio), Runs);
  std::printf("    peak memory: %s %.1f MB / %s %.1f MB = %.2f\n", argv[2], Median(PeakA), argv[3],
              Median(PeakB), Median(PeakRatio));
  std::printf(
      "    memory of all processes (sum of each one's peak resident set): %s %.1f MB / %s %.1f "
      "MB = %.2f\n",
      argv[2], Median(AllA), argv[3], Median(AllB), Median(AllRatio));
  std::printf("    CPU of all processes: %s %.0f ms / %s %.0f ms = %.2f; each pair:", argv[2],
              Median(CpuA), argv[3], Median(CpuB), Median(CpuRatio));
  for (double Ratio : CpuRatio) std::printf(" %.2f", Ratio);
  std::printf("\n");
  return 0;
}
