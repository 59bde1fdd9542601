// The dated backups on real folders: rotation removes only the program's own backups in its
// own folder, never the one just written nor the one being restored, and a backup of a
// private database is private too.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TestSupport.h"
#include "base/KeyValueUtility.h"
#include "data/files/TransferTarget.h"
#include "data/safety/AutoBackUp.h"

namespace fs = std::filesystem;

namespace {

class AutoBackUpTest : public TRepositoryTest {
 protected:
  void SetUp() override {
    TRepositoryTest::SetUp();
    FOldMask = ::umask(022);
    TKCRegistryKeyValue::SetKeyValue(AutoBackUpKeepKey, "3", true);
  }
  void TearDown() override {
    ::umask(FOldMask);
    TRepositoryTest::TearDown();
  }
  fs::path Folder() const { return BackUpFolder(); }
  // A dated backup under Name, made the way the program makes one.
  void Dated(const fs::path& Folder, const std::string& Name) {
    fs::create_directories(Folder);
    fs::copy_file(GetDataBaseFileName(), Folder / Name);
  }
  mode_t FOldMask = 0;
};

mode_t ModeOf(const fs::path& Path) {
  struct stat Info {};
  return ::stat(Path.c_str(), &Info) == 0 ? Info.st_mode & 07777 : 0;
}

TEST_F(AutoBackUpTest, RotationRemovesOnlyRegularFilesUnderItsExactNames) {
  for (const char* Name : {"ordwell-2001-01-01_000000.db", "ordwell-2001-01-02_000000.db",
                           "ordwell-2001-01-02_000000_002.db", "ordwell-2001-01-03_000000.db"})
    Dated(Folder(), Name);
  // Files of the user's that only look like backups, and what links lead to.
  const std::vector<std::string> Users{
      "ordwell-2000-01-01_000000 before the move.db", "ordwell-2000-01-01_000000_old.db",
      "ordwell-2000-01-01_00000.db", "ordwell-2000-01-01_000000.DB"};
  for (const std::string& Name : Users) WriteFile(Folder() / Name, "the user's");
  WriteFile(FTemp.Path() / "elsewhere" / "keep.db", "the user's");
  fs::create_symlink(FTemp.Path() / "elsewhere" / "keep.db",
                     Folder() / "ordwell-2000-01-01_000001.db");

  const fs::path Made = WriteDatedBackUp();
  const std::vector<std::string> Backups = DatedBackUps(Folder());
  EXPECT_EQ(Backups,
            (std::vector<std::string>{"ordwell-2001-01-02_000000_002.db",
                                      "ordwell-2001-01-03_000000.db", Made.filename().string()}));
  for (const std::string& Name : Users) EXPECT_EQ(ReadFile(Folder() / Name), "the user's") << Name;
  EXPECT_TRUE(fs::is_symlink(Folder() / "ordwell-2000-01-01_000001.db"));
  EXPECT_EQ(ReadFile(FTemp.Path() / "elsewhere" / "keep.db"), "the user's");
}

// After the clock was set back the newest backups carry the latest names: the one just
// written sorts first and must survive, and so must the backup being restored.
TEST_F(AutoBackUpTest, TheBackupJustWrittenAndTheOneSparedSurviveRotation) {
  for (const char* Name : {"ordwell-2999-01-01_000000.db", "ordwell-2999-01-02_000000.db",
                           "ordwell-2999-01-03_000000.db"})
    Dated(Folder(), Name);
  const std::string Made = WriteDatedBackUp();
  EXPECT_TRUE(fs::exists(Made));
  EXPECT_TRUE(ReadFile(Made) == ReadFile(GetDataBaseFileName()));
  EXPECT_EQ(DatedBackUps(Folder()).size(), 3u);

  // Restoring the oldest: it is spared, however its path is spelled.
  const std::string Oldest = DatedBackUps(Folder()).front();
  const std::string Spelled = (Folder() / ".." / "backups" / Oldest).string();
  const std::string Second = WriteDatedBackUp(Spelled);
  EXPECT_TRUE(fs::exists(Folder() / Oldest));
  EXPECT_TRUE(fs::exists(Second));
  EXPECT_EQ(DatedBackUps(Folder()).size(), 3u);
}

// The folder "backups" links to a folder of the user's: the backup goes there, but nothing
// there is removed.
TEST_F(AutoBackUpTest, NothingIsRemovedThroughABackupsLink) {
  const fs::path Elsewhere = FTemp.Path() / "archive";
  for (const char* Name : {"ordwell-2001-01-01_000000.db", "ordwell-2001-01-02_000000.db",
                           "ordwell-2001-01-03_000000.db", "ordwell-2001-01-04_000000.db"})
    Dated(Elsewhere, Name);
  fs::create_directory_symlink(Elsewhere, fs::path(GetDataBaseStoreDir()) / "backups");
  const fs::path Made = WriteDatedBackUp();
  EXPECT_TRUE(fs::exists(Elsewhere / Made.filename()));
  EXPECT_EQ(DatedBackUps(Elsewhere.string()).size(), 5u);
}

TEST_F(AutoBackUpTest, ABackupOfAPrivateDataBaseIsPrivateInAPrivateFolder) {
  fs::permissions(GetDataBaseFileName(), static_cast<fs::perms>(0600));
  const std::string Made = WriteDatedBackUp();
  EXPECT_EQ(ModeOf(Made), 0600u);
  EXPECT_EQ(ModeOf(Folder()), 0700u);
}

}  // namespace
