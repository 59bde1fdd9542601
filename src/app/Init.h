// Start-up: first-run detection, the database folder, the database file and its connection.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "data/DataBaseAddress.h"

// The settings key of this program (the store's KeyPath during and after start-up).
extern const char* const OrdwellKeyPath;
// Written on the first run; only its presence counts.
extern const char* const FirstRunKey;

class TKCInit {
 public:
  TKCInit() = delete;
  // True when "OrdwellFR" did not exist; writes it as a side effect.
  static bool IsFirstRun();
  // Whether the database file existed when the call began (an empty file counts as missing);
  // creates it (with its tables) when it did not and CanCreate is true. Its folder must exist.
  static bool CheckHaveDataBase(bool CanCreate);
  // Opens the one process-wide connection and proves the file is a database with the
  // program's tables.
  static void CreateDataBaseControl();
};

// Asks the user for the database folder; returns the folder to use.
using TAskDataBaseStoreDir = std::function<std::string()>;

// When start-up asks for the database folder.
enum class TKTFolderChoice {
  fcWhenNeeded,  // on the first run and when no folder is stored
  fcAlways       // also when one is stored (ordwell --choose-folder), offering the stored one
};

// The start-up routine: makes sure a database folder is stored (asking with
// AskDataBaseStoreDir when needed), creates the database when missing and opens it. The
// folder is stored absolute (see AbsoluteFolder). A folder that cannot be used raises the
// error of UnusableStoreDirError.
void InitEnvironment(const TAskDataBaseStoreDir& AskDataBaseStoreDir,
                     TKTFolderChoice Choice = TKTFolderChoice::fcWhenNeeded);
// The window's start-up: the same, asking with the folder dialog (in the window library).
void InitEnvironment(TKTFolderChoice Choice = TKTFolderChoice::fcWhenNeeded);

// The error of a stored database folder that cannot be used: it names the folder and the
// reason, and tells how to choose another folder, so that a broken setting never locks the
// user out.
std::runtime_error UnusableStoreDirError(const std::string& Dir, std::string Reason);

// The database a start uses: Given (--database) when there is one, else the choice stored by
// the window, else the file. Reads the settings under OrdwellKeyPath.
TKTDataBaseAddress ChosenDataBaseAddress(const std::optional<TKTDataBaseAddress>& Given);
