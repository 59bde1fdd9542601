// What the benchmark programs share: timing the sqlite3 shell as a process, and a console
// reporter that keeps every result so that a program can print its comparisons at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Runs Command through the shell once per iteration with manual timing (register the
// benchmark with UseManualTime). Sets the counters "shell_cpu_ms" (the child's user + system
// time per run; the benchmark's own CPU column does not count it) and "bytes" (the size of
// Output afterwards).
void RunShellCommand(benchmark::State& State, const std::string& Command,
                     const std::filesystem::path& Output);

struct TMeasure {
  double Real = 0.0;  // seconds per iteration
  double Cpu = 0.0;
  std::map<std::string, double> Counters;
  double Counter(const std::string& Name) const;
};

class TMeasureReporter : public benchmark::ConsoleReporter {
 public:
  // Coloured only on a terminal, so that logs and pipes get plain text.
  TMeasureReporter();
  void ReportRuns(const std::vector<Run>& Runs) override;
  // By the name the benchmark was registered with; zeros when it did not run.
  TMeasure Find(const std::string& Name) const;

 private:
  std::map<std::string, TMeasure> FMeasures;
};

// Prints the machine's load averages on a line of their own, as the figures follow them.
void PrintLoad();

// The middle value (the upper of the two middle ones of an even count); -1 when there is none.
double Median(std::vector<double> Values);

// A / B, or 0 when either is not a positive measurement.
inline double Ratio(double A, double B) {
  return A > 0 && B > 0 ? A / B : 0.0;
}

// Prints one "ours / sqlite3 shell" comparison: real and CPU time (the shell's CPU time comes
// from its "shell_cpu_ms" counter), their ratios against Target, and the bytes each wrote.
void PrintShellComparison(const char* Title, const TMeasure& Ours, const TMeasure& Shell,
                          double Target);
