// A test whose settings, data and cache homes (XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME)
// lie in a fresh temporary folder, with the settings store pointed at the program's key path,
// so that no test touches the user's files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "base/KeyValueUtility.h"
#include "support/TempDir.h"

class TSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (FTemp.Path() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (FTemp.Path() / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (FTemp.Path() / "cache").c_str(), 1);
    TKCRegistryKeyValue::RootKey.clear();
    TKCRegistryKeyValue::KeyPath = "Software\\Kalvoro\\Ordwell\\KeyValue\\";
  }
  std::filesystem::path SettingsFile() const {
    return FTemp.Path() / "config" / "ordwell" / "registry.ini";
  }

  TTempDir FTemp;
};
