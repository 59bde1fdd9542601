// Dated backups in the backup folder: once a day at the first start, and before a restore or
// an import. The folder is "backups" inside the database folder, so a database and its
// backups move together (by default $XDG_DATA_HOME/Ordwell/backups/). Only the newest ones
// are kept. Settings (the settings store, the program's KeyPath):
//   OrdwellAutoBackUp      "False" turns the daily backup and the one before an import off
//                          (the one before a restore is always made); anything else is on
//   OrdwellAutoBackUpKeep  how many dated backups stay (1 to 1000, otherwise 10)
//   OrdwellAutoBackUpDay   the day (YYYY-MM-DD) of the last daily backup, written by it
#pragma once

#include <string>
#include <vector>

extern const char* const AutoBackUpKey;
extern const char* const AutoBackUpKeepKey;
extern const char* const AutoBackUpDayKey;
inline constexpr int DefaultBackUpKeep = 10;

// The database folder's "backups" folder, with a trailing "/".
std::string BackUpFolder();
bool AutoBackUpEnabled();
int AutoBackUpKeep();

// The dated backups in Folder, oldest first: regular files of this user (no symbolic links)
// under the exact names this unit gives, "ordwell-YYYY-MM-DD_HHMMSS.db" or, for a later one
// in the same second, "ordwell-YYYY-MM-DD_HHMMSS_NNN.db".
std::vector<std::string> DatedBackUps(const std::string& Folder);
// Copies the database to a new "ordwell-YYYY-MM-DD_HHMMSS.db" in BackUpFolder (created for
// the user alone when missing), with the database's mode, under a name no other job takes
// at the same time; then removes the oldest dated backups beyond AutoBackUpKeep, never the
// new one nor the file Spare names (the backup being restored). Nothing is removed when
// "backups" is a symbolic link: the files it leads to are not the program's to remove.
// Returns the new file's path; raises EKFileTransfer with the reason. Damage: as for
// BackUpDataBase, a damaged database is then saved as it is.
std::string WriteDatedBackUp(const std::string& Spare = "", std::string* Damage = nullptr);
// Removes the oldest dated backups in Folder until Keep are left, sparing the files named
// in Spare (however spelled: the file's identity decides).
void PruneBackUps(const std::string& Folder, int Keep, const std::vector<std::string>& Spare = {});

// Removes the temporary files that killed jobs left in the database folder and in
// BackUpFolder (RemoveStaleTemporaries); run when a job or the window starts.
void SweepDataBaseFolders();

// Today as the day setting writes it (local time).
std::string TodayText();
// The daily backup: when on and none was made on Today, writes one and records Today.
// Returns the backup's path, empty when none was due; raises on failure (Today is then not
// recorded, so the next start tries again).
std::string RunDailyBackUp(const std::string& Today);
// The backup before an import: written when on; empty when off.
std::string BackUpBeforeImport();
