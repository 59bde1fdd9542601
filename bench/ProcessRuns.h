// Whole processes timed in alternating pairs: what the process comparisons share.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

struct TCommand {
  std::vector<std::string> Args;
  std::map<std::string, std::string> Env;  // added to the environment
  std::string Output = "/dev/null";        // standard output
};

struct TSample {
  double Seconds;
  double PeakMB;
};

// Runs Command to its end; raises std::runtime_error when it fails.
TSample RunOnce(const TCommand& Command);

struct TFigures {
  double Median, Min, PeakMB;
};

// The median and minimum time and the median peak memory of Samples (not empty).
TFigures Summarise(std::vector<TSample> Samples);

// Runs A and B alternately Runs times each, after one unmeasured run of each.
std::pair<TFigures, TFigures> Alternate(const TCommand& A, const TCommand& B, int Runs);

// Prints one comparison: times, their ratio against Goal, and peak memory (against Goal too
// when Memory).
void PrintRow(const char* Title, const char* NameA, const char* NameB,
              const std::pair<TFigures, TFigures>& Pair, double Goal, bool Memory);
