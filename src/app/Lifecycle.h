// What happens before the entry's own steps and after the program's work, for the window
// and the command line alike.
#pragma once

// Installs the pump hook, initialises SQLite and gives the settings store its defaults.
void InitialiseModules();

// The exit order: the search index is kept in the cache, the connection is closed, SQLite is shut
// down, GlobalDataAccess is cleared, then the browser engine is shut down. Runs once; later calls
// do nothing.
void FinaliseProgram();

// Runs FinaliseProgram when the scope ends, whichever way it ends.
class TKCExitOrder {
 public:
  TKCExitOrder() = default;
  ~TKCExitOrder() { FinaliseProgram(); }
  TKCExitOrder(const TKCExitOrder&) = delete;
  TKCExitOrder& operator=(const TKCExitOrder&) = delete;
};
