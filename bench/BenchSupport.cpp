/*
 * Helpers for the benchmark programs. RunShellCommand times a shell child per iteration.
 * TMeasureReporter copies each finished run into a map by registered name while still printing the
 * usual table. The print helpers read that map back, so comparisons can be printed only after
 * RunSpecifiedBenchmarks returns.
 */
#include "BenchSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "process/ChildProcess.h"

// A non-zero exit marks the benchmark failed and stops the loop. The child's wall time is the
// iteration time, and its CPU seconds are averaged: 3 runs using 0.6 s in all give shell_cpu_ms
// 200.
void RunShellCommand(benchmark::State& State, const std::string& Command,
                     const std::filesystem::path& Output) {
  double ChildCpu = 0.0;
  for (auto _ : State) {
    TChildOptions Options;
    Options.Args = {"/bin/sh", "-c", Command};
    const TChildEnd End = TChildProcess(Options).Wait();
    if (End.ExitCode != 0) {
      State.SkipWithError("the sqlite3 shell failed (is it installed?)");
      break;
    }
    State.SetIterationTime(End.Seconds);
    // The shell's time includes the programs it waited for.
    ChildCpu += End.CpuSeconds;
  }
  if (State.iterations() > 0) {
    State.counters["shell_cpu_ms"] = ChildCpu * 1e3 / static_cast<double>(State.iterations());
  }
  if (std::filesystem::exists(Output)) {
    State.counters["bytes"] = static_cast<double>(std::filesystem::file_size(Output));
  }
}

double TMeasure::Counter(const std::string& Name) const {
  const auto Found = Counters.find(Name);
  return Found != Counters.end() ? Found->second : 0.0;
}

TMeasureReporter::TMeasureReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

// Aggregate rows and failed runs are skipped. Times come in the run's unit, and dividing by its
// multiplier gives seconds: 12.5 at kMillisecond (1e3) is 0.0125 s. A later run of the same name
// overwrites the entry.
void TMeasureReporter::ReportRuns(const std::vector<Run>& Runs) {
  for (const Run& Result : Runs) {
    if (Result.run_type != Run::RT_Iteration || Result.error_occurred) continue;
    // Keyed by the registered name, without suffixes such as min_time or iterations.
    const double Multiplier = benchmark::GetTimeUnitMultiplier(Result.time_unit);
    TMeasure& Measure = FMeasures[Result.run_name.function_name];
    Measure.Real = Result.GetAdjustedRealTime() / Multiplier;
    Measure.Cpu = Result.GetAdjustedCPUTime() / Multiplier;
    for (const auto& [Name, Counter] : Result.counters) Measure.Counters[Name] = Counter.value;
  }
  ConsoleReporter::ReportRuns(Runs);
}

TMeasure TMeasureReporter::Find(const std::string& Name) const {
  const auto Found = FMeasures.find(Name);
  return Found != FMeasures.end() ? Found->second : TMeasure();
}

void PrintShellComparison(const char* Title, const TMeasure& Ours, const TMeasure& Shell,
                          double Target) {
  // The counter is in milliseconds; converting it to seconds lets the CPU ratio compare seconds
  // with seconds.
  const double ShellCpu = Shell.Counter("shell_cpu_ms") * 1e-3;
  std::printf(
      "%s\n"
      "    real %.1f ms / %.1f ms = %.2f, CPU %.1f ms / %.1f ms = %.2f (target <= %.1f);"
      " %.2f MB / %.2f MB written\n",
      Title, Ours.Real * 1e3, Shell.Real * 1e3, Ratio(Ours.Real, Shell.Real), Ours.Cpu * 1e3,
      ShellCpu * 1e3, Ratio(Ours.Cpu, ShellCpu), Target, Ours.Counter("bytes") / 1048576.0,
      Shell.Counter("bytes") / 1048576.0);
}

double Median(std::vector<double> Values) {
  if (Values.empty()) return -1.0;
  // Sorts the copy: {3, 1, 2, 4} becomes 1 2 3 4, and index 2 gives 3.
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

void PrintLoad() {
  std::FILE* File = std::fopen("/proc/loadavg", "r");
  char Line[128] = {};
  // Prints nothing when the file cannot be read; the line keeps its own newline.
  if (File && std::fgets(Line, sizeof Line, File)) std::printf("    load: %s", Line);
  if (File) std::fclose(File);
}
