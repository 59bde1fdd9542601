/*
 * Tests TKCRegistryKeyValue as a key file store: each KeyPath is one bracketed group in a text
 * file whose place comes from XDG_CONFIG_HOME or, when set, from RootKey. The place is worked out
 * again on each call. The TSettingsTest fixture supplies SettingsFile() and the temporary folder
 * FTemp. Broken files, non-text values and names the format cannot hold raise instead of being
 * written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "base/KeyValueUtility.h"
#include "support/Files.h"
#include "support/SettingsFixture.h"

namespace {

using Store = TKCRegistryKeyValue;

// Even a lookup writes the file, which then holds only the group header line and no keys.
TEST_F(TSettingsTest, FirstQueryCreatesTheKeyPathAndFindsNothing) {
  ASSERT_FALSE(std::filesystem::exists(SettingsFile()));
  EXPECT_FALSE(Store::HasKey("OrdwellFR"));
  EXPECT_EQ(Store::GetKeyValue("OrdwellDSK"), "");
  EXPECT_EQ(ReadFile(SettingsFile()), "[Software\\Kalvoro\\Ordwell\\KeyValue\\]\n");
}

TEST_F(TSettingsTest, ValuesRoundTripAndAreReplaced) {
  // Each value tests the format: empty, edge spaces, backslashes, a line break, non-ASCII UTF-8,
  // and =, ;, #, [ and ], which an INI line would otherwise read as syntax. Each must come back
  // unchanged after it replaces the one before.
  const std::string Values[] = {"True",          "",           "  /home/u/Data Store/  ",
                                "C:\\Ordwell\\", "two\nlines", "Ünïcödé 数据",
                                "a=b;#c[d]"};
  for (const std::string& Value : Values) {
    Store::SetKeyValue("OrdwellDSK", Value, true);
    EXPECT_TRUE(Store::HasKey("OrdwellDSK"));
    EXPECT_EQ(Store::GetKeyValue("OrdwellDSK"), Value);
  }
  Store::SetKeyValue("OrdwellFR", "True", false);  // CanCreate has no effect
  EXPECT_EQ(Store::GetKeyValue("OrdwellFR"), "True");
  const std::string File = ReadFile(SettingsFile());
  EXPECT_NE(File.find("[Software\\Kalvoro\\Ordwell\\KeyValue\\]\n"), std::string::npos);
  EXPECT_NE(File.find("OrdwellFR=True\n"), std::string::npos);
  // Saved by rename: no temporary file is left beside the settings file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(SettingsFile().parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

// Deleting a key that was never written raises nothing, and the other key of the group stays.
TEST_F(TSettingsTest, DeleteKeyRemovesOnlyThatValue) {
  Store::SetKeyValue("OrdwellFR", "True", true);
  Store::SetKeyValue("OrdwellDSK", "/data/", true);
  Store::DeleteKey("OrdwellFR");
  Store::DeleteKey("NeverWritten");
  EXPECT_FALSE(Store::HasKey("OrdwellFR"));
  EXPECT_EQ(Store::GetKeyValue("OrdwellDSK"), "/data/");
}

// A different KeyPath is a separate group, so writing there leaves the first path's value as it
// was.
TEST_F(TSettingsTest, EachKeyPathIsItsOwnGroup) {
  Store::SetKeyValue("OrdwellDSK", "/program/", true);
  Store::KeyPath = "Software\\Kalvoro\\KeyValue\\";
  EXPECT_FALSE(Store::HasKey("OrdwellDSK"));
  Store::SetKeyValue("OrdwellDSK", "/default/", true);
  Store::KeyPath = "Software\\Kalvoro\\Ordwell\\KeyValue\\";
  EXPECT_EQ(Store::GetKeyValue("OrdwellDSK"), "/program/");
}

// After XDG_CONFIG_HOME changes, the key written before is not found, and the lookup creates
// ordwell/registry.ini under the new folder. A non-empty RootKey names the file itself; it is
// cleared at the end so calls use the environment path again.
TEST_F(TSettingsTest, FileFollowsTheEnvironmentAndRootKey) {
  Store::SetKeyValue("OrdwellFR", "True", true);
  setenv("XDG_CONFIG_HOME", (FTemp.Path() / "other").c_str(), 1);
  EXPECT_FALSE(Store::HasKey("OrdwellFR"));
  EXPECT_TRUE(std::filesystem::exists(FTemp.Path() / "other" / "ordwell" / "registry.ini"));

  Store::RootKey = (FTemp.Path() / "named.ini").string();
  Store::SetKeyValue("OrdwellFR", "yes", true);
  EXPECT_NE(ReadFile(FTemp.Path() / "named.ini").find("OrdwellFR=yes"), std::string::npos);
  Store::RootKey.clear();
}

// Text outside the store's group survives a write: rfind at position 0 checks that the comment is
// still the first line.
TEST_F(TSettingsTest, UserCommentsAndOtherGroupsSurviveAWrite) {
  std::filesystem::create_directories(SettingsFile().parent_path());
  WriteFile(SettingsFile(), "# kept\n[Other]\nx=1\n");
  Store::SetKeyValue("OrdwellFR", "True", true);
  const std::string File = ReadFile(SettingsFile());
  EXPECT_EQ(File.rfind("# kept\n", 0), 0u);
  EXPECT_NE(File.find("[Other]\nx=1\n"), std::string::npos);
  EXPECT_EQ(Store::GetKeyValue("OrdwellFR"), "True");
}

TEST_F(TSettingsTest, BrokenFileRaisesNamingItAndIsNeverOverwritten) {
  std::filesystem::create_directories(SettingsFile().parent_path());
  const std::string Broken = "this is not a key file\n[unclosed\n";
  WriteFile(SettingsFile(), Broken);
  // Unary + turns each captureless lambda into a plain function pointer, so the braced list has a
  // single element type.
  for (auto Operation :
       {+[] { Store::HasKey("OrdwellFR"); }, +[] { Store::GetKeyValue("OrdwellDSK"); },
        +[] { Store::SetKeyValue("OrdwellFR", "True", true); },
        +[] { Store::DeleteKey("OrdwellFR"); }}) {
    try {
      Operation();
      ADD_FAILURE() << "no error raised";
    } catch (const std::runtime_error& Error) {
      EXPECT_NE(std::string(Error.what()).find(SettingsFile().string()), std::string::npos)
          << Error.what();
    }
  }
  // None of the four calls, the write and the delete included, may change the broken file.
  EXPECT_EQ(ReadFile(SettingsFile()), Broken);
}

TEST_F(TSettingsTest, UnreadableFileAndNonTextValueRaise) {
  std::filesystem::create_directories(SettingsFile().parent_path());
  // A value that is not UTF-8 text.
  WriteFile(SettingsFile(), "[Software\\Kalvoro\\Ordwell\\KeyValue\\]\nOrdwellDSK=\xff\xfe\n");
  // HasKey only sees that the key is there; only reading the value out raises for bytes that are
  // not UTF-8.
  EXPECT_TRUE(Store::HasKey("OrdwellDSK"));
  EXPECT_THROW(Store::GetKeyValue("OrdwellDSK"), std::runtime_error);
  // A folder where the file should be.
  std::filesystem::remove(SettingsFile());
  std::filesystem::create_directory(SettingsFile());
  EXPECT_THROW(Store::HasKey("OrdwellFR"), std::runtime_error);
  EXPECT_TRUE(std::filesystem::is_directory(SettingsFile()));
}

TEST_F(TSettingsTest, NamesAKeyFileCannotHoldAreRefused) {
  Store::SetKeyValue("OrdwellFR", "True", true);
  const std::string Before = ReadFile(SettingsFile());
  // Empty names, and names with =, brackets, a leading space or a line break, raise
  // invalid_argument without writing anything, and lookups for them find nothing.
  for (const char* Name : {"", "a=b", "x[y]", " lead", "line\nbreak"}) {
    EXPECT_THROW(Store::SetKeyValue(Name, "v", true), std::invalid_argument) << Name;
    EXPECT_FALSE(Store::HasKey(Name)) << Name;
  }
  EXPECT_EQ(ReadFile(SettingsFile()), Before);
  // A KeyPath with brackets is refused even for a lookup.
  Store::KeyPath = "Bad[Path]";
  EXPECT_THROW(Store::HasKey("OrdwellFR"), std::invalid_argument);
}

// The base class has no store behind it: each of its four static calls raises logic_error.
TEST(TCustomKeyValueTest, TheBaseStoreHasNoOperations) {
  EXPECT_THROW(TKCCustomKeyValue::SetKeyValue("k", "v", true), std::logic_error);
  EXPECT_THROW(TKCCustomKeyValue::GetKeyValue("k"), std::logic_error);
  EXPECT_THROW(TKCCustomKeyValue::HasKey("k"), std::logic_error);
  EXPECT_THROW(TKCCustomKeyValue::DeleteKey("k"), std::logic_error);
}

}  // namespace
