// Times two whole processes in turn - A B A B ... - and prints, for each, the median wall time
// from start to exit and the median peak resident set, then A / B for both, taken from the
// same run so that the machine's drift hits both alike.
//   ordwell_process_pair RUNS LABEL_A LABEL_B -- COMMAND_A ... --vs COMMAND_B ...

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "process/ChildProcess.h"

namespace {

struct TRun {
  double Milliseconds = 0.0;
  double PeakMB = 0.0;
};

TRun RunOnce(const std::vector<char*>& Command) {
  TChildOptions Options;
  Options.Args.assign(Command.begin(), Command.end());
  const TChildEnd End = TChildProcess(Options).Wait();
  if (End.ExitCode != 0) std::fprintf(stderr, "%s failed\n", Command[0]);
  return {End.Seconds * 1e3, End.PeakMB};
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
  std::vector<double> TimeA, TimeB, PeakA, PeakB, TimeRatio, PeakRatio;
  for (int I = 0; I < Runs; ++I) {
    const TRun RunA = RunOnce(A), RunB = RunOnce(B);
    TimeA.push_back(RunA.Milliseconds);
    TimeB.push_back(RunB.Milliseconds);
    PeakA.push_back(RunA.PeakMB);
    PeakB.push_back(RunB.PeakMB);
    TimeRatio.push_back(RunA.Milliseconds / RunB.Milliseconds);
    PeakRatio.push_back(RunA.PeakMB / RunB.PeakMB);
  }
  std::printf("    time: %s %.0f ms / %s %.0f ms = %.2f (median of %d pairs)\n", argv[2],
              Median(TimeA), argv[3], Median(TimeB), Median(TimeRatio), Runs);
  std::printf("    peak memory: %s %.1f MB / %s %.1f MB = %.2f\n", argv[2], Median(PeakA), argv[3],
              Median(PeakB), Median(PeakRatio));
  return 0;
}
