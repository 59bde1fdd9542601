// Backup of the database file and export of one software's report, shared by the main
// window and the command line. No GTK here: both throw EKFileTransfer with a message that
// says what went wrong, and leave an existing target as it was on failure. Neither ever
// writes over the database file, whatever the spelling of the target's path; both write
// through TKCReplaceFile, so a new file is on disk once they return.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

class EKFileTransfer : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The target exists and replacing it was not allowed.
class EKTargetExists : public EKFileTransfer {
 public:
  using EKFileTransfer::EKFileTransfer;
};

// Whether Path names the database file itself, however it is spelled: relative or not,
// through "..", a symbolic link or another hard link. The file's identity decides.
bool IsDataBaseFile(const std::string& Path);

// Refuses a target that cannot or may not be written: no name, the database file however
// it is spelled, a folder, a missing folder, and an existing file unless AllowReplace
// (EKTargetExists). What names the file in the messages ("report").
void CheckTransferTarget(const std::string& Target, bool AllowReplace, const std::string& What);

// Writes a copy of the database (GetDataBaseFileName) to Target through a temporary file in
// Target's folder, renamed over Target once complete and checked (PRAGMA quick_check): one
// committed state, whatever other programs write meanwhile. A database in rollback-journal
// mode, the program's own, is copied byte for byte under a read transaction; one in WAL mode
// through SQLite's backup, the copy then set back to rollback-journal mode. An existing Target
// is refused unless AllowReplace, the database file always.
void BackUpDataBase(const std::string& Target, bool AllowReplace);

// Writes the HTML report of SoftwareID (GlobalDataAccess) to Target. The report is
// written beside Target first and takes Target's place only when it is complete, so a
// failed export leaves an existing Target untouched. An existing Target is refused
// unless AllowReplace, the database file always.
void ExportSoftwareReport(std::int32_t SoftwareID, const std::string& Target, bool AllowReplace);
