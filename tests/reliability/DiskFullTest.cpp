// A disk that fills up while a report or a backup is written: the write fails with the
// system's reason, an earlier report or backup of that name is left as it was, and no
// partial or temporary file stays behind.
#include <sys/stat.h>

#include <filesystem>

#include "CommandFixture.h"
#include "data/formats/ReportExport.h"
#include "data/records/IDataAccess.h"
#include "data/safety/BackUp.h"
#include "data/sqlite/DataBase.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t DiskSize = 64 * 1024;

class DiskFullTest : public TCommandFixture,
                     public ::testing::WithParamInterface<TFullDisk::TKind> {
 protected:
  void SetUp() override {
    TCommandFixture::SetUp();
    // A product whose report, like the database, is several times the disk's size.
    FSoftware = AddSoftware("Large product");
    for (int V = 0; V < 10; ++V) {
      const std::int32_t Version = AddVersion(FSoftware, std::to_string(V) + ".0", "Summer");
      for (int I = 0; I < 20; ++I) {
        AddItem(FSoftware, Version, itNeed, "Item " + std::to_string(I), std::string(600, 'n'));
      }
    }
    ASSERT_GT(fs::file_size(DataBaseFile()), 2 * DiskSize);
    FFull = FFolder + "full/";
    fs::create_directories(FFull);
    FDisk = std::make_unique<TFullDisk>(FFull, DiskSize, GetParam());
    if (!FDisk->Unavailable().empty()) GTEST_SKIP() << FDisk->Unavailable();
  }
  void TearDown() override {
    FDisk.reset();
    TCommandFixture::TearDown();
  }

  // The reason the system gives for each kind of full disk.
  std::string Reason() const {
    return GetParam() == TFullDisk::TKind::Tmpfs ? "No space left on device" : "File too large";
  }

  // Runs Write with the disk full and expects it to fail with the system's reason.
  template <typename TWrite>
  void ExpectFailsWithReason(TWrite&& Write) {
    FDisk->Arm();
    try {
      Write();
      ADD_FAILURE() << "the write claimed success on a full disk";
    } catch (const std::exception& Error) {
      EXPECT_NE(std::string(Error.what()).find(Reason()), std::string::npos) << Error.what();
    }
    FDisk->Disarm();
  }

  std::int32_t FSoftware = 0;
  std::string FFull;
  std::unique_ptr<TFullDisk> FDisk;
};

TEST_P(DiskFullTest, ExportKeepsTheEarlierReportAndLeavesNoPartialFile) {
  const std::string Target = FFull + "export.html";
  WriteFile(Target, "earlier report");
  ExpectFailsWithReason([&] { ExportSoftwareReport(FSoftware, Target, true); });
  EXPECT_EQ(ReadFile(Target), "earlier report");
  EXPECT_EQ(FilesIn(FFull), std::vector<std::string>{"export.html"});

  // The repository's own export to a new name leaves no file either.
  ExpectFailsWithReason(
      [&] { GlobalDataAccess->GetSoftwares()->ExportSoftware(FSoftware, FFull + "new.html"); });
  EXPECT_EQ(FilesIn(FFull), std::vector<std::string>{"export.html"});
}

TEST_P(DiskFullTest, BackupKeepsTheEarlierBackupAndLeavesNoPartialFile) {
  const std::string Target = FFull + "OrdwellDataBackup.obk";
  WriteFile(Target, "earlier backup");
  ExpectFailsWithReason([&] { BackUpDataBase(Target, true); });
  EXPECT_EQ(ReadFile(Target), "earlier backup");
  ExpectFailsWithReason([&] { BackUpDataBase(FFull + "second.obk", false); });
  EXPECT_EQ(FilesIn(FFull), std::vector<std::string>{"OrdwellDataBackup.obk"});
  // The database itself is untouched and still takes writes.
  EXPECT_EQ(CountRows(DataBaseFile(), "Items"), 200);
  EXPECT_EQ(GlobalDataAccess->GetItems()->DeleteItem(1), 0);
}

INSTANTIATE_TEST_SUITE_P(Disk, DiskFullTest,
                         ::testing::Values(TFullDisk::TKind::Tmpfs,
                                           TFullDisk::TKind::FileSizeLimit),
                         [](const auto& Info) {
                           return Info.param == TFullDisk::TKind::Tmpfs ? "SmallTmpfs"
                                                                        : "FileSizeLimit";
                         });

}  // namespace
