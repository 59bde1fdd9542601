#include "app/Init.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/KeyValueUtility.h"
#include "base/PathUtility.h"
#include "data/Store.h"

const char* const OrdwellKeyPath = "Software\\Kalvoro\\Ordwell\\KeyValue\\";
const char* const FirstRunKey = "OrdwellFR";

bool TKCInit::IsFirstRun() {
  const bool Existed = TKCRegistryKeyValue::HasKey(FirstRunKey);
  if (!Existed) TKCRegistryKeyValue::SetKeyValue(FirstRunKey, "True", true);
  return !Existed;
}

bool TKCInit::CheckHaveDataBase(bool CanCreate) {
  const bool Existed = DataBaseExists();
  if (!Existed && CanCreate) CreateDataBase(GetDataBaseFileName());
  return Existed;
}

// A file that is not a database, or a database without the program's tables, is a start-up
// error instead of a failure in every page.
void TKCInit::CreateDataBaseControl() {
  DataStore().Open();
}

namespace {

// Creates the folder when it is missing, then creates the database when it is missing and
// opens it; any failure names the folder.
void OpenDataBaseIn(const std::string& Dir) {
  namespace fs = std::filesystem;
  // A relative folder would mean another folder, and another database, wherever the program
  // is started from.
  if (Dir.empty() || Dir.front() != '/') throw UnusableStoreDirError(Dir, "it is not absolute");
  std::error_code Ignored;
  const std::error_code Error(CreatePrivateFolder(Dir), std::generic_category());
  if (fs::exists(Dir, Ignored) && !fs::is_directory(Dir, Ignored))
    throw UnusableStoreDirError(Dir, "it is a file");
  if (!fs::is_directory(Dir, Ignored))
    throw UnusableStoreDirError(Dir, "it cannot be created (" + Error.message() + ")");
  if (access(Dir.c_str(), W_OK | X_OK) != 0)
    throw UnusableStoreDirError(Dir,
                                std::string("it cannot be written (") + std::strerror(errno) + ")");
  try {
    TKCInit::CheckHaveDataBase(true);
    TKCInit::CreateDataBaseControl();
  } catch (const std::exception& Failure) {
    throw UnusableStoreDirError(Dir, Failure.what());
  }
}

}  // namespace

std::runtime_error UnusableStoreDirError(const std::string& Dir, std::string Reason) {
  while (!Reason.empty() && Reason.back() == '.') Reason.pop_back();
  return std::runtime_error("The database folder \"" + Dir + "\" cannot be used: " + Reason +
                            ".\nStart \"ordwell --choose-folder\" to choose another folder");
}

void InitEnvironment(const TAskDataBaseStoreDir& AskDataBaseStoreDir, TKTFolderChoice Choice) {
  TKCRegistryKeyValue::KeyPath = OrdwellKeyPath;
  const bool FirstRun = TKCInit::IsFirstRun();
  // On the first run the folder is asked for whatever "OrdwellDSK" holds.
  if (FirstRun || Choice == TKTFolderChoice::fcAlways || GetDataBaseStoreDir().empty()) {
    const std::string Dir = AbsoluteFolder(AskDataBaseStoreDir());
    // A folder that cannot be created shows up when the database is opened in it.
    CreatePrivateFolder(Dir);
    SetDataBaseStoreDir(Dir);
  }
  OpenDataBaseIn(GetDataBaseStoreDir());
}

TKTDataBaseAddress ChosenDataBaseAddress(const std::optional<TKTDataBaseAddress>& Given) {
  if (Given) return *Given;
  TKCRegistryKeyValue::KeyPath = OrdwellKeyPath;
  return StoredDataBaseAddress();
}
