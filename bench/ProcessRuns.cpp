/*
 * Runs commands as child processes, throwing when one exits non-zero, and reduces repeated samples
 * to median and minimum time and median peak memory; Alternate interleaves two commands after one
 * warm-up run of each, and PrintRow prints their ratios against a goal.
 */
#include "ProcessRuns.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "process/ChildProcess.h"

TSample RunOnce(const TCommand& Command) {
  TChildOptions Options;
  Options.Args = Command.Args;
  Options.Env = Command.Env;
  Options.StdOut = Command.Output;
  const TChildEnd End = TChildProcess(Options).Wait();
  if (End.ExitCode != 0)
    throw std::runtime_error("failed: " + Command.Args[0] + " " + Command.Args[1]);
  return {End.Seconds, End.PeakMB};
}

TFigures Summarise(std::vector<TSample> Samples) {
  std::sort(Samples.begin(), Samples.end(),
            [](const TSample& A, const TSample& B) { return A.Seconds < B.Seconds; });
  std::vector<double> Peaks;
  for (const TSample& Sample : Samples) Peaks.push_back(Sample.PeakMB);
  // Peaks are sorted on their own, so the median peak need not come from the median-time run.
  std::sort(Peaks.begin(), Peaks.end());
  // Middle index of the sorted samples: with 4 samples, index 2, the upper middle one.
  return {Samples[Samples.size() / 2].Seconds, Samples.front().Seconds, Peaks[Peaks.size() / 2]};
}

std::pair<TFigures, TFigures> Alternate(const TCommand& A, const TCommand& B, int Runs) {
  // Warm-up runs whose samples are dropped.
  RunOnce(A);
  RunOnce(B);
  std::vector<TSample> OfA, OfB;
  for (int Run = 0; Run < Runs; ++Run) {
    // Alternating each round spreads any drift in the machine's load over both commands.
    OfA.push_back(RunOnce(A));
    OfB.push_back(RunOnce(B));
  }
  return {Summarise(OfA), Summarise(OfB)};
}

void PrintRow(const char* Title, const char* NameA, const char* NameB,
              const std::pair<TFigures, TFigures>& Pair, double Goal, bool Memory) {
  const TFigures& A = Pair.first;
  const TFigures& B = Pair.second;
  const double TimeRatio = A.Median / B.Median;
  std::printf(
      "%s\n    time %s %.1f ms (min %.1f) / %s %.1f ms (min %.1f) = %.2f (goal <= %.2f) %s\n",
      Title, NameA, A.Median * 1e3, A.Min * 1e3, NameB, B.Median * 1e3, B.Min * 1e3, TimeRatio,
      Goal, TimeRatio <= Goal ? "met" : "NOT MET");
  const double MemoryRatio = A.PeakMB / B.PeakMB;
  std::printf("    peak memory %.1f MB / %.1f MB = %.2f", A.PeakMB, B.PeakMB, MemoryRatio);
  // The memory ratio is always printed but judged against Goal only when Memory is set.
  if (Memory) std::printf(" (goal <= %.2f) %s", Goal, MemoryRatio <= Goal ? "met" : "NOT MET");
  std::printf("\n");
}
