/*
 * Entry point of the command-line program: it parses the arguments, answers help and version
 * itself, hands the window commands to a start function, and runs the other commands here after
 * setting up the modules. OrdwellCommandLineMain supplies a start function that replaces the
 * process with the window program from the same folder, passing on the unchanged argv.
 */
#include "app/CommandLineMain.h"

#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <iostream>
#include <string>

#include "app/CommandLine.h"
#include "app/Lifecycle.h"
#include "base/GLibPtr.h"
#include "base/ProgramDir.h"

const char* const WindowProgramName = "ordwell-window";

namespace {

// Replaces this process with the window program; returns only when that fails.
int StartWindowProgram(const std::string& ProgramName, char** argv) {
  // execv passes argv unchanged, so the window program parses the same options again.
  const std::string Window = ProgramDir() + WindowProgramName;
  ::execv(Window.c_str(), argv);
  std::cerr << ProgramName << ": cannot start the window program \"" << Window
            << "\": " << std::strerror(errno) << std::endl;
  return 1;
}

std::string ProgramNameOf(int argc, char** argv) {
  // The base name of argv[0] is used in messages and usage; it is "ordwell" when argc is 0.
  // TGCharPtr frees the string glib returns.
  return argc > 0 ? std::string(TGCharPtr(g_path_get_basename(argv[0])).get()) : "ordwell";
}

}  // namespace

int RunOrdwellCommandLine(int argc, char** argv, const TKTWindowStart& StartWindow) {
  // The user's formats: the reports of the command line carry dates too.
  std::setlocale(LC_ALL, "");
  const std::string ProgramName = ProgramNameOf(argc, argv);
  TKTOptions Options;
  try {
    Options = ParseCommandLine(argc, argv);
  } catch (const EKUsageError& Error) {
    std::cerr << ProgramName << ": " << Error.what() << "\n" << UsageText(ProgramName);
    // Usage errors exit with 2; failures of the commands themselves exit with 1 from
    // RunCommandLine.
    return 2;
  }
  switch (Options.Command) {
    case TKTCommand::ckHelp:
      std::cout << UsageText(ProgramName);
      return 0;
    case TKTCommand::ckVersion:
      std::cout << VersionText();
      return 0;
    case TKTCommand::ckRun:
    case TKTCommand::ckChooseFolder:
      return StartWindow(Options);
    default:
      break;
  }
  // The modules are set up only for the commands run here; ExitOrder lives until RunCommandLine
  // has returned.
  InitialiseModules();
  TKCExitOrder ExitOrder;
  return RunCommandLine(Options);
}

int OrdwellCommandLineMain(int argc, char** argv) {
  return RunOrdwellCommandLine(argc, argv, [argc, argv](const TKTOptions&) {
    return StartWindowProgram(ProgramNameOf(argc, argv), argv);
  });
}
