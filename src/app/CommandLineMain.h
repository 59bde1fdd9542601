// The entry of the `ordwell` program: the command-line jobs run here without loading GTK or
// WebKit; a start without a job is handed over to the window program beside it.
#pragma once

#include <functional>

#include "app/CommandLine.h"

// The file name of the window program, in the folder of `ordwell`.
extern const char* const WindowProgramName;

// Returns the process exit code: 0 after a job done, 1 after a failure, 2 for a command line
// that cannot be understood. Starting the window does not return: the window program takes
// over the process with the same arguments.
int OrdwellCommandLineMain(int argc, char** argv);

// Starts the window for a command line without a job (--choose-folder, --database or none)
// and returns the exit code.
using TKTWindowStart = std::function<int(const TKTOptions& Options)>;

// The one reading of the command line for both programs: the usage error (2), --help,
// --version, a job, or StartWindow.
int RunOrdwellCommandLine(int argc, char** argv, const TKTWindowStart& StartWindow);
