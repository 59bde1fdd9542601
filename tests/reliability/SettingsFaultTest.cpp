// The settings file unreadable, not a key file, or in a folder the system refuses to change:
// each operation raises a message naming the file, nothing crashes, and the user's file is
// never replaced by an empty or partial one.
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/KeyValueUtility.h"
#include "support/BrowserTestSupport.h"
#include "support/Faults.h"
#include "support/Files.h"
#include "support/SQLiteQuery.h"

namespace fs = std::filesystem;

namespace {

using Store = TKCRegistryKeyValue;

class SettingsFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (FFolder.Path() / "config").c_str(), 1);
    Store::RootKey.clear();
    Store::KeyPath = "Software\\Kalvoro\\Ordwell\\KeyValue\\";
    FFile = FFolder.Folder() + "config/ordwell/registry.ini";
    fs::create_directories(fs::path(FFile).parent_path());
  }

  // Every operation of the store raises a runtime error naming the settings file and
  // Reason.
  void ExpectEveryOperationRefused(const std::string& Reason) {
    for (auto Operation :
         {+[] { Store::HasKey("OrdwellFR"); }, +[] { Store::GetKeyValue("OrdwellDSK"); },
          +[] { Store::SetKeyValue("OrdwellFR", "True", true); },
          +[] { Store::DeleteKey("OrdwellDSK"); }}) {
      try {
        Operation();
        ADD_FAILURE() << "no error raised";
      } catch (const std::runtime_error& Error) {
        const std::string Message = Error.what();
        EXPECT_NE(Message.find(FFile), std::string::npos) << Message;
        EXPECT_NE(Message.find(Reason), std::string::npos) << Message;
      }
    }
  }

  TTempDir FFolder;
  std::string FFile;
};

TEST_F(SettingsFaultTest, FileThatIsNotAKeyFileIsKeptAsItIs) {
  struct TCase {
    const char* Name;
    std::string Bytes;
  };
  std::string Binary(4096, '\0');
  for (std::size_t I = 0; I < Binary.size(); ++I) Binary[I] = static_cast<char>(I * 37 % 251);
  for (const TCase& Case :
       {TCase{"binary", Binary},
        TCase{"value before any group", "OrdwellFR=True\n[Software\\Kalvoro\\]\n"},
        TCase{"line without a key", "[Software\\Kalvoro\\]\njust words\n"}}) {
    SCOPED_TRACE(Case.Name);
    WriteFile(FFile, Case.Bytes);
    ExpectEveryOperationRefused("is not a valid settings file");
    EXPECT_EQ(ReadFile(FFile), Case.Bytes);
  }
}

TEST_F(SettingsFaultTest, UnreadableFileIsReportedAndNotReplaced) {
  // Root reads any file whatever its mode, so the file is made unreadable another way: a
  // symbolic link that points to itself.
  ASSERT_EQ(symlink(FFile.c_str(), FFile.c_str()), 0);
  ExpectEveryOperationRefused("cannot be read");
  EXPECT_TRUE(fs::is_symlink(FFile));
  EXPECT_EQ(fs::read_symlink(FFile), FFile);
}

TEST_F(SettingsFaultTest, ReadOnlyFolderRefusesWritesAndKeepsTheFile) {
  Store::SetKeyValue("OrdwellFR", "True", true);
  Store::SetKeyValue("OrdwellDSK", "/data/", true);
  const std::string Before = ReadFile(FFile);
  TImmutable ReadOnly(fs::path(FFile).parent_path().string());
  if (!ReadOnly.Active()) {
    GTEST_SKIP() << "the file system refuses the immutable attribute: " << std::strerror(errno);
  }
  for (auto Write : {+[] { Store::SetKeyValue("OrdwellDSK", "/elsewhere/", true); },
                     +[] { Store::DeleteKey("OrdwellFR"); }}) {
    try {
      Write();
      ADD_FAILURE() << "a write claimed success";
    } catch (const std::runtime_error& Error) {
      EXPECT_NE(std::string(Error.what()).find("cannot be written"), std::string::npos)
          << Error.what();
      EXPECT_NE(std::string(Error.what()).find(FFile), std::string::npos) << Error.what();
    }
  }
  // Reads go on working with what the file holds, and the file is as it was.
  EXPECT_EQ(Store::GetKeyValue("OrdwellDSK"), "/data/");
  EXPECT_TRUE(Store::HasKey("OrdwellFR"));
  EXPECT_EQ(ReadFile(FFile), Before);
  EXPECT_EQ(FilesIn(fs::path(FFile).parent_path().string()),
            std::vector<std::string>{"registry.ini"});
}

}  // namespace
