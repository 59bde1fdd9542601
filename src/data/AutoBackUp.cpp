/*
 * Makes timestamped copies of the database in a backups folder and keeps their number bounded.
 * WriteDatedBackUp names a new file from the local time, copies through BackUpDataBase, then
 * deletes the oldest in the order DatedBackUps gives. RunDailyBackUp and BackUpBeforeImport gate
 * that on the settings. The daily one writes its day to the settings store only after the copy has
 * succeeded.
 */
#include "data/AutoBackUp.h"

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/GLibPtr.h"
#include "base/KeyValueUtility.h"
#include "base/PathUtility.h"
#include "data/BackUpExport.h"
#include "data/DataBase.h"

namespace fs = std::filesystem;

const char* const AutoBackUpKey = "OrdwellAutoBackUp";
const char* const AutoBackUpKeepKey = "OrdwellAutoBackUpKeep";
const char* const AutoBackUpDayKey = "OrdwellAutoBackUpDay";

namespace {

// Each "\?" is a plain "?" wildcard, one character of the date or time. The "*" allows an optional
// "_NNN" before ".db".
const char* const DatedPattern = "ordwell-\?\?\?\?-\?\?-\?\?_\?\?\?\?\?\?*.db";

std::string Setting(const char* Key) {
  return TKCRegistryKeyValue::HasKey(Key) ? TKCRegistryKeyValue::GetKeyValue(Key) : "";
}

std::string NowText(const char* Format) {
  TGDateTimePtr Now(g_date_time_new_now_local());
  TGCharPtr Text(g_date_time_format(Now.get(), Format));
  return Text.get();
}

// The name without ".db": a second backup in the same second ("..._2") sorts after the first.
std::string SortKey(const std::string& Name) {
  return Name.substr(0, Name.size() - 3);
}

}  // namespace

std::string BackUpFolder() {
  return IncludeTrailingPathDelimiter(GetDataBaseStoreDir()) + "backups/";
}

bool AutoBackUpEnabled() {
  // A missing key reads as "", so backups are on unless the setting is exactly "False".
  return Setting(AutoBackUpKey) != "False";
}

int AutoBackUpKeep() {
  const std::string Text = Setting(AutoBackUpKeepKey);
  int Keep = 0;
  // from_chars accepts no blanks or "+", and leftover text fails the check. So "20 " and "+5" fall
  // back to the default, as do 0 and 1001.
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Keep);
  if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size() || Keep < 1 ||
      Keep > 1000)
    return DefaultBackUpKeep;
  return Keep;
}

std::vector<std::string> DatedBackUps(const std::string& Folder) {
  std::vector<std::string> Names;
  std::error_code Ec;
  // Errors go to Ec: a missing or unreadable folder gives an empty list instead of an exception.
  for (const auto& Entry : fs::directory_iterator(Folder, Ec)) {
    const std::string Name = Entry.path().filename().string();
    if (Entry.is_regular_file(Ec) && g_pattern_match_simple(DatedPattern, Name.c_str()))
      Names.push_back(Name);
  }
  // The date and time fields are fixed width with the largest unit first, so name order is time
  // order.
  std::sort(Names.begin(), Names.end(),
            [](const std::string& A, const std::string& B) { return SortKey(A) < SortKey(B); });
  return Names;
}

void PruneBackUps(const std::string& Folder, int Keep) {
  const std::vector<std::string> Names = DatedBackUps(Folder);
  const std::size_t Excess =
      Names.size() > static_cast<std::size_t>(Keep) ? Names.size() - Keep : 0;
  for (std::size_t Index = 0; Index < Excess; ++Index) {
    std::error_code Ignored;
    // Failures are ignored; a file that cannot be removed stays where it is.
    fs::remove(fs::path(Folder) / Names[Index], Ignored);
  }
}

std::string WriteDatedBackUp() {
  const std::string Folder = BackUpFolder();
  std::error_code Ec;
  fs::create_directories(Folder, Ec);
  if (!fs::is_directory(Folder, Ec))
    throw EKFileTransfer("The backup folder \"" + Folder + "\" cannot be created");
  const std::string Stem = "ordwell-" + NowText("%Y-%m-%d_%H%M%S");
  // A second backup in the same second comes after the newest one of that second, even when
  // older ones have been removed: "_002", "_003", ...
  const std::vector<std::string> Names = DatedBackUps(Folder);
  std::string Target = Folder + Stem + ".db";
  if (!Names.empty() && Names.back().starts_with(Stem)) {
    const std::string Last = SortKey(Names.back());
    int Number = 1;
    // Only a name with a four-character "_NNN" suffix carries a number. The bare first file of
    // that second counts as 1, so it is followed by "_002", and "_002" by "_003".
    if (Last.size() == Stem.size() + 4)
      std::from_chars(Last.data() + Stem.size() + 1, Last.data() + Last.size(), Number);
    char Suffix[16];
    std::snprintf(Suffix, sizeof Suffix, "_%03d", Number + 1);
    Target = Folder + Stem + Suffix + ".db";
  }
  BackUpDataBase(Target, false);
  // Pruning after the write counts the new file. As the newest it is never removed, since
  // AutoBackUpKeep is at least 1.
  PruneBackUps(Folder, AutoBackUpKeep());
  return Target;
}

std::string TodayText() {
  return NowText("%Y-%m-%d");
}

std::string RunDailyBackUp(const std::string& Today) {
  if (!AutoBackUpEnabled() || Setting(AutoBackUpDayKey) == Today) return "";
  const std::string Made = WriteDatedBackUp();
  TKCRegistryKeyValue::SetKeyValue(AutoBackUpDayKey, Today, true);
  return Made;
}

std::string BackUpBeforeImport() {
  return AutoBackUpEnabled() ? WriteDatedBackUp() : "";
}
