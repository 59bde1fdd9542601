#include "base/KeyValueUtility.h"

#include <glib.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "base/GLibPtr.h"

std::string TKCRegistryKeyValue::RootKey;
std::string TKCRegistryKeyValue::KeyPath = "Software\\Kalvoro\\KeyValue\\";

namespace {

[[noreturn]] void RaiseAbstract(const char* Operation) {
  throw std::logic_error(std::string("TKCCustomKeyValue::") + Operation +
                         " is abstract: call it on a derived store");
}

// GLib caches g_get_user_config_dir() for the life of the process; the environment is read
// on every call instead so that a changed XDG_CONFIG_HOME (tests) takes effect.
std::string SettingsFileName() {
  if (!TKCRegistryKeyValue::RootKey.empty()) return TKCRegistryKeyValue::RootKey;
  const gchar* ConfigHome = g_getenv("XDG_CONFIG_HOME");
  std::string Base = (ConfigHome != nullptr && g_path_is_absolute(ConfigHome))
                         ? std::string(ConfigHome)
                         : std::string(g_get_home_dir()) + "/.config";
  return Base + "/ordwell/registry.ini";
}

// The characters a key file cannot hold in a key name without changing its meaning.
bool IsValidKeyName(const std::string& Key) {
  if (Key.empty() || Key.front() == ' ' || Key.back() == ' ' || Key.front() == '#') return false;
  if (!g_utf8_validate(Key.data(), static_cast<gssize>(Key.size()), nullptr)) return false;
  for (char C : Key) {
    if (C == '=' || C == '[' || C == ']' || static_cast<unsigned char>(C) < 0x20) return false;
  }
  return true;
}

void CheckGroupName(const std::string& Group) {
  bool Valid =
      !Group.empty() && g_utf8_validate(Group.data(), static_cast<gssize>(Group.size()), nullptr);
  for (char C : Group) {
    if (C == '[' || C == ']' || static_cast<unsigned char>(C) < 0x20) Valid = false;
  }
  if (!Valid) throw std::invalid_argument("Invalid settings key path \"" + Group + "\"");
}

// The key KeyPath below RootKey, opened for one operation: the file is read, the group is
// created when missing (and saved at once), and every change is saved before the next
// operation. The user's file is only ever replaced by a complete new copy.
class TOpenKey {
 public:
  TOpenKey()
      : FFileName(SettingsFileName()),
        FGroup(TKCRegistryKeyValue::KeyPath),
        FFile(g_key_file_new()) {
    CheckGroupName(FGroup);
    GError* RawError = nullptr;
    if (!g_key_file_load_from_file(
            FFile.get(), FFileName.c_str(),
            static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS),
            &RawError)) {
      TGErrorPtr Error(RawError);
      if (!g_error_matches(Error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
        const char* What =
            Error->domain == G_KEY_FILE_ERROR ? "is not a valid settings file" : "cannot be read";
        throw std::runtime_error("The settings file \"" + FFileName + "\" " + What + ": " +
                                 Error->message);
      }
    }
    if (!g_key_file_has_group(FFile.get(), FGroup.c_str())) {
      // A key file has no call that adds an empty group; a key set and removed leaves it.
      g_key_file_set_string(FFile.get(), FGroup.c_str(), "Created", "");
      g_key_file_remove_key(FFile.get(), FGroup.c_str(), "Created", nullptr);
      Save();
    }
  }

  bool HasValue(const std::string& Key) const {
    return IsValidKeyName(Key) &&
           g_key_file_has_key(FFile.get(), FGroup.c_str(), Key.c_str(), nullptr);
  }

  std::string Read(const std::string& Key) const {
    GError* RawError = nullptr;
    TGCharPtr Value(g_key_file_get_string(FFile.get(), FGroup.c_str(), Key.c_str(), &RawError));
    if (!Value) {
      TGErrorPtr Error(RawError);
      throw std::runtime_error("The value \"" + Key + "\" in the settings file \"" + FFileName +
                               "\" is not text: " + (Error ? Error->message : "unknown error"));
    }
    return Value.get();
  }

  void Write(const std::string& Key, const std::string& Value) {
    if (!IsValidKeyName(Key)) {
      throw std::invalid_argument("Invalid settings value name \"" + Key + "\"");
    }
    if (!g_utf8_validate(Value.data(), static_cast<gssize>(Value.size()), nullptr)) {
      throw std::invalid_argument("The settings value \"" + Key + "\" is not UTF-8 text");
    }
    g_key_file_set_string(FFile.get(), FGroup.c_str(), Key.c_str(), Value.c_str());
    Save();
  }

  void Remove(const std::string& Key) {
    g_key_file_remove_key(FFile.get(), FGroup.c_str(), Key.c_str(), nullptr);
    Save();
  }

 private:
  void Save() {
    TGCharPtr Folder(g_path_get_dirname(FFileName.c_str()));
    g_mkdir_with_parents(Folder.get(), 0700);
    gsize Length = 0;
    TGCharPtr Data(g_key_file_to_data(FFile.get(), &Length, nullptr));
    GError* RawError = nullptr;
    // Written to a temporary file in the same folder and renamed over the old one.
    if (!g_file_set_contents(FFileName.c_str(), Data.get(), static_cast<gssize>(Length),
                             &RawError)) {
      TGErrorPtr Error(RawError);
      throw std::runtime_error("The settings file \"" + FFileName +
                               "\" cannot be written: " + Error->message);
    }
  }

  std::string FFileName;
  std::string FGroup;
  TGKeyFilePtr FFile;
};

}  // namespace

void TKCCustomKeyValue::SetKeyValue(const std::string&, const std::string&, bool) {
  RaiseAbstract("SetKeyValue");
}
std::string TKCCustomKeyValue::GetKeyValue(const std::string&) {
  RaiseAbstract("GetKeyValue");
}
bool TKCCustomKeyValue::HasKey(const std::string&) {
  RaiseAbstract("HasKey");
}
void TKCCustomKeyValue::DeleteKey(const std::string&) {
  RaiseAbstract("DeleteKey");
}

// CanCreate has no effect: the key path is always created when missing.
void TKCRegistryKeyValue::SetKeyValue(const std::string& Key, const std::string& Value,
                                      bool /*CanCreate*/) {
  TOpenKey OpenKey;
  OpenKey.Write(Key, Value);
}

std::string TKCRegistryKeyValue::GetKeyValue(const std::string& Key) {
  if (!HasKey(Key)) return std::string();
  TOpenKey OpenKey;
  return OpenKey.Read(Key);
}

bool TKCRegistryKeyValue::HasKey(const std::string& Key) {
  TOpenKey OpenKey;
  return OpenKey.HasValue(Key);
}

void TKCRegistryKeyValue::DeleteKey(const std::string& Key) {
  if (!HasKey(Key)) return;
  TOpenKey OpenKey;
  OpenKey.Remove(Key);
}
