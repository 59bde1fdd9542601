// The program entry: the window, or backup and export from the command line.
#pragma once

// Returns the process exit code: 0 after a normal run, 1 after a start-up or command
// failure, 2 for a command line that cannot be understood.
int OrdwellMain(int argc, char** argv);
