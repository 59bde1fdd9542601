#include "support/WriterProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace {

std::string ReadLine(std::FILE* Output) {
  char Line[4096];
  if (std::fgets(Line, sizeof Line, Output) == nullptr) return "";
  std::string Text(Line);
  if (!Text.empty() && Text.back() == '\n') Text.pop_back();
  return Text;
}

}  // namespace

TWriterProcess::TWriterProcess(const std::filesystem::path& DataBaseFile) {
  int Pipe[2];
  if (pipe(Pipe) != 0) throw std::runtime_error("pipe failed");
  FPid = fork();
  if (FPid == 0) {
    dup2(Pipe[1], STDOUT_FILENO);
    close(Pipe[0]);
    close(Pipe[1]);
    execl(ORDWELL_TEST_WRITER, ORDWELL_TEST_WRITER, DataBaseFile.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(Pipe[1]);
  FOutput = fdopen(Pipe[0], "r");
  const std::string First = ReadLine(FOutput);
  if (First != "ready") {
    Stop();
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
  if (FPid <= 0) return 0;
  kill(FPid, SIGTERM);
  const std::string Last = ReadLine(FOutput);
  int Status = 0;
  waitpid(FPid, &Status, 0);
  FPid = -1;
  std::fclose(FOutput);
  FOutput = nullptr;
  if (!Last.starts_with("last ") || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    throw std::runtime_error("The writer failed: " + Last);
  return std::stol(Last.substr(5));
}
