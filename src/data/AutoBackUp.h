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

// The dated backups in Folder, oldest first (the names of this unit only).
std::vector<std::string> DatedBackUps(const std::string& Folder);
// Copies the database to a new "ordwell-YYYY-MM-DD_HHMMSS.db" in BackUpFolder (created when
// missing), then removes the oldest dated backups beyond AutoBackUpKeep. Returns the new
// file's path; raises EKFileTransfer with the reason.
std::string WriteDatedBackUp();
// Removes the oldest dated backups in Folder until Keep are left.
void PruneBackUps(const std::string& Folder, int Keep);

// Today as the day setting writes it (local time).
std::string TodayText();
// The daily backup: when on and none was made on Today, writes one and records Today.
// Returns the backup's path, empty when none was due; raises on failure (Today is then not
// recorded, so the next start tries again).
std::string RunDailyBackUp(const std::string& Today);
// The backup before an import: written when on; empty when off.
std::string BackUpBeforeImport();
