// Where the program may write a file it is asked for (a backup, a report, release notes,
// JSON): never over the database file or the files SQLite keeps beside it, however the path
// is spelled, nor over a folder, a device or a file with other names. No GTK here: the
// refusals are EKFileTransfer with a message that says what went wrong.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

// A file's name as the messages of backups, restores and exports write it: between double
// quotes, as given.
std::string Quoted(const std::filesystem::path& Path);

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
