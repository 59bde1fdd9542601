// The per-user key/value settings store. The stores are stateless classes whose
// operations are class-level; the values live in one GLib key file per user,
// $XDG_CONFIG_HOME/ordwell/registry.ini, one group per KeyPath. Every operation reads the
// file afresh and every change replaces it atomically. A file that cannot be read or is not
// a key file, and a value that is not UTF-8 text, raise std::runtime_error naming the file;
// such a file is never written over. Names a key file cannot hold (empty, with "=", "[",
// "]", control characters, or leading/trailing blanks) raise std::invalid_argument on write.
#pragma once

#include <string>

// Abstract base: its class-level operations must be provided by a derived store;
// calling one on the base raises an error.
class TKCCustomKeyValue {
 public:
  TKCCustomKeyValue() = delete;
  static void SetKeyValue(const std::string& Key, const std::string& Value, bool CanCreate);
  static std::string GetKeyValue(const std::string& Key);
  static bool HasKey(const std::string& Key);
  static void DeleteKey(const std::string& Key);
};

class TKCRegistryKeyValue : public TKCCustomKeyValue {
 public:
  TKCRegistryKeyValue() = delete;
  // The store's two process-wide settings. RootKey names the key file; empty means the
  // per-user default ($XDG_CONFIG_HOME/ordwell/registry.ini).
  static std::string RootKey;
  static std::string KeyPath;

  static void SetKeyValue(const std::string& Key, const std::string& Value, bool CanCreate);
  static std::string GetKeyValue(const std::string& Key);
  static bool HasKey(const std::string& Key);
  static void DeleteKey(const std::string& Key);
};
