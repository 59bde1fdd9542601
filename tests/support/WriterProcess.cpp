#include "support/WriterProcess.h"

#include <signal.h>

#include <stdexcept>
#include <string>

TWriterProcess::TWriterProcess(const std::filesystem::path& DataBaseFile) {
  TChildOptions Options;
  Options.Args = {ORDWELL_TEST_WRITER, DataBaseFile.string()};
  Options.OutputPipe = true;
  FWriter = std::make_unique<TChildProcess>(Options);
  const std::string First = FWriter->ReadLine();
  if (First != "ready") {
    FWriter.reset();
    throw std::runtime_error("The writer did not start: " + First);
  }
}

TWriterProcess::~TWriterProcess() {
  try {
    Stop();
  } catch (const std::exception&) {
    // The test has said what it wanted; the process is gone either way.
  }
}

long TWriterProcess::Stop() {
  if (!FWriter) return 0;
  FWriter->Signal(SIGTERM);
  const std::string Last = FWriter->ReadLine();
  const TChildEnd End = FWriter->Wait();
  FWriter.reset();
  if (!Last.starts_with("last ") || End.ExitCode != 0)
    throw std::runtime_error("The writer failed: " + Last);
  return std::stol(Last.substr(5));
}
