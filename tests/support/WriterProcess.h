// Another program writing the database while a test runs a job on it: the writer of
// ConcurrentWriter.cpp as a child process.
#pragma once

#include <filesystem>
#include <memory>

#include "process/ChildProcess.h"

class TWriterProcess {
 public:
  // Starts the writer on DataBaseFile and returns once it has committed its first
  // transaction; raises std::runtime_error when it does not get that far.
  explicit TWriterProcess(const std::filesystem::path& DataBaseFile);
  // Stops the writer if Stop has not.
  ~TWriterProcess();
  TWriterProcess(const TWriterProcess&) = delete;
  TWriterProcess& operator=(const TWriterProcess&) = delete;

  // Asks the writer to stop after the transaction in progress and waits for it. Returns the
  // number of its last commit; raises std::runtime_error with the writer's own words when a
  // write of it failed.
  long Stop();

 private:
  std::unique_ptr<TChildProcess> FWriter;
};
