#include "data/safety/AutoBackUp.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/GLibPtr.h"
#include "base/KeyValueUtility.h"
#include "base/PathUtility.h"
#include "base/ReplaceFile.h"
#include "data/safety/BackUp.h"
#include "data/sqlite/DataBase.h"

namespace fs = std::filesystem;

const char* const AutoBackUpKey = "OrdwellAutoBackUp";
const char* const AutoBackUpKeepKey = "OrdwellAutoBackUpKeep";
const char* const AutoBackUpDayKey = "OrdwellAutoBackUpDay";

namespace {

std::string Setting(const char* Key) {
  return TKCRegistryKeyValue::HasKey(Key) ? TKCRegistryKeyValue::GetKeyValue(Key) : "";
}

std::string NowText(const char* Format) {
  TGDateTimePtr Now(g_date_time_new_now_local());
  TGCharPtr Text(g_date_time_format(Now.get(), Format));
  return Text.get();
}

// Where a dated backup's name sorts: its second, then its number within that second.
struct TKTDatedName {
  std::string Stem;  // "ordwell-YYYY-MM-DD_HHMMSS"
  int Number = 0;    // 1 for the first of its second, N for "_NNN"
  bool operator<(const TKTDatedName& Other) const {
    return Stem != Other.Stem ? Stem < Other.Stem : Number < Other.Number;
  }
};

// The place of Name among the dated backups, or nothing when Name is no dated backup's
// exact name: "ordwell-YYYY-MM-DD_HHMMSS.db", or "..._NNN.db" with three or more digits.
std::optional<TKTDatedName> DatedName(std::string_view Name) {
  const std::string_view Shape = "ordwell-dddd-dd-dd_dddddd";
  if (Name.size() < Shape.size() + 3 || !Name.ends_with(".db")) return std::nullopt;
  for (std::size_t Index = 0; Index < Shape.size(); ++Index) {
    const bool Digit = g_ascii_isdigit(Name[Index]);
    if (Index >= 8 && Shape[Index] == 'd' ? !Digit : Name[Index] != Shape[Index])
      return std::nullopt;
  }
  TKTDatedName Result{std::string(Name.substr(0, Shape.size())), 1};
  std::string_view Rest = Name.substr(Shape.size(), Name.size() - Shape.size() - 3);
  if (Rest.empty()) return Result;
  if (Rest.size() < 4 || Rest.size() > 10 || Rest[0] != '_') return std::nullopt;
  Rest.remove_prefix(1);
  const auto [End, Error] = std::from_chars(Rest.data(), Rest.data() + Rest.size(), Result.Number);
  if (Error != std::errc() || End != Rest.data() + Rest.size() || !g_ascii_isdigit(Rest[0]))
    return std::nullopt;
  return Result;
}

std::string NameOf(const TKTDatedName& Dated) {
  if (Dated.Number <= 1) return Dated.Stem + ".db";
  char Suffix[16];
  std::snprintf(Suffix, sizeof Suffix, "_%03d", Dated.Number);
  return Dated.Stem + Suffix + ".db";
}

// The dated backups this user's program could have made in Folder: regular files (not
// symbolic links) of this user under a dated backup's exact name, oldest first.
std::vector<std::pair<TKTDatedName, std::string>> DatedFiles(const std::string& Folder) {
  std::vector<std::pair<TKTDatedName, std::string>> Found;
  std::error_code Ec;
  for (const auto& Entry : fs::directory_iterator(Folder, Ec)) {
    const std::string Name = Entry.path().filename().string();
    const std::optional<TKTDatedName> Dated = DatedName(Name);
    struct stat Info {};
    if (Dated && ::lstat(Entry.path().c_str(), &Info) == 0 && S_ISREG(Info.st_mode) &&
        Info.st_uid == ::geteuid())
      Found.emplace_back(*Dated, Name);
  }
  std::sort(Found.begin(), Found.end());
  return Found;
}

bool SameFile(const struct stat& A, const struct stat& B) {
  return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

// The folder of the dated backups, made for the user alone when missing. Rotation removes
// files only in a folder of its own: not through a "backups" that is a symbolic link.
std::string BackUpFolderMade(bool& Linked) {
  const std::string Folder = BackUpFolder();
  const std::string Path = Folder.substr(0, Folder.size() - 1);
  struct stat Info {};
  if (::lstat(Path.c_str(), &Info) != 0) {
    g_mkdir_with_parents(fs::path(Path).parent_path().c_str(), 0700);
    ::mkdir(Path.c_str(), 0700);
  }
  Linked = ::lstat(Path.c_str(), &Info) == 0 && S_ISLNK(Info.st_mode);
  std::error_code Ec;
  if (!fs::is_directory(Path, Ec))
    throw EKFileTransfer("The backup folder \"" + Folder + "\" cannot be created");
  return Folder;
}

// Takes the name of a new dated backup in Folder for this process alone: an empty file
// made with O_EXCL, so that jobs started in the same second never share a name. It has
// the database's mode, which the backup written over it keeps.
std::string ReserveDatedName(const std::string& Folder) {
  const std::vector<std::pair<TKTDatedName, std::string>> Found = DatedFiles(Folder);
  TKTDatedName Next{"ordwell-" + NowText("%Y-%m-%d_%H%M%S"), 1};
  // A second backup in the same second comes after the newest one of that second, even
  // when older ones have been removed: "_002", "_003", ...
  for (const auto& [Dated, Name] : Found) {
    if (Dated.Stem == Next.Stem) Next.Number = std::max(Next.Number, Dated.Number + 1);
  }
  struct stat DataBase {};
  const mode_t Mode =
      ::stat(GetDataBaseFileName().c_str(), &DataBase) == 0 ? DataBase.st_mode & 0777 : 0600;
  for (int Tries = 0; Tries < 10000; ++Tries, ++Next.Number) {
    const std::string Target = Folder + NameOf(Next);
    const int Handle = ::open(Target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
    if (Handle >= 0) {
      ::fchmod(Handle, Mode);
      ::close(Handle);
      return Target;
    }
    if (errno != EEXIST)
      throw EKFileTransfer("The backup \"" + Target + "\" cannot be created: " + g_strerror(errno));
  }
  throw EKFileTransfer("No free name for a backup is left in \"" + Folder + "\"");
}

}  // namespace

std::string BackUpFolder() {
  const std::string Folder = GetDataBaseStoreDir();
  // Someone who only ever used a server has no database folder: the backups of its content
  // go to the user's data folder.
  if (Folder.empty())
    return IncludeTrailingPathDelimiter(std::string(g_get_user_data_dir())) + "ordwell/backups/";
  return IncludeTrailingPathDelimiter(Folder) + "backups/";
}

bool AutoBackUpEnabled() {
  return Setting(AutoBackUpKey) != "False";
}

int AutoBackUpKeep() {
  const std::string Text = Setting(AutoBackUpKeepKey);
  int Keep = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Keep);
  if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size() || Keep < 1 ||
      Keep > 1000)
    return DefaultBackUpKeep;
  return Keep;
}

std::vector<std::string> DatedBackUps(const std::string& Folder) {
  std::vector<std::string> Names;
  for (const auto& [Dated, Name] : DatedFiles(Folder)) Names.push_back(Name);
  return Names;
}

void PruneBackUps(const std::string& Folder, int Keep, const std::vector<std::string>& Spare) {
  std::vector<struct stat> Spared;
  for (const std::string& Path : Spare) {
    struct stat Info {};
    if (!Path.empty() && ::stat(Path.c_str(), &Info) == 0) Spared.push_back(Info);
  }
  const auto Found = DatedFiles(Folder);
  std::size_t Left = Found.size();
  for (const auto& [Dated, Name] : Found) {
    if (Left <= static_cast<std::size_t>(std::max(Keep, 0))) break;
    const std::string Path = IncludeTrailingPathDelimiter(Folder) + Name;
    struct stat Info {};
    if (::lstat(Path.c_str(), &Info) != 0) continue;
    if (std::any_of(Spared.begin(), Spared.end(),
                    [&Info](const struct stat& Kept) { return SameFile(Kept, Info); }))
      continue;
    if (::unlink(Path.c_str()) == 0) --Left;
  }
}

std::string WriteDatedBackUp(const std::string& Spare, std::string* Damage) {
  bool Linked = false;
  const std::string Folder = BackUpFolderMade(Linked);
  const std::string Target = ReserveDatedName(Folder);
  struct stat Reserved {};
  ::stat(Target.c_str(), &Reserved);
  try {
    BackUpDataBase(Target, true, Damage);
  } catch (...) {
    // The empty file that held the name goes, unless another program replaced it.
    struct stat Now {};
    if (::lstat(Target.c_str(), &Now) == 0 && SameFile(Now, Reserved) && Now.st_size == 0)
      ::unlink(Target.c_str());
    throw;
  }
  if (!Linked) PruneBackUps(Folder, AutoBackUpKeep(), {Target, Spare});
  return Target;
}

void SweepDataBaseFolders() {
  const std::string Folder = GetDataBaseStoreDir();
  if (Folder.empty()) return;
  RemoveStaleTemporaries(Folder);
  RemoveStaleTemporaries(BackUpFolder());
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
