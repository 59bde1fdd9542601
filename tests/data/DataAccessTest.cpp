/*
 * Checks TKCDataAccess, the aggregate that hands out the item, version and software repositories
 * as shared pointers. It shows that each getter returns the same object on every call and that a
 * repository keeps working after the aggregate is gone. With a recording IKIVersions it shows that
 * ExportSoftware asks the version repository it was built with to write the versions and passes
 * that call's result on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestSupport.h"
#include "data/DataAccess.h"
#include "data/records/Software.h"

namespace {

TEST(DataAccessTest, HandsOutTheSameRepositoriesEveryTime) {
  TKCDataAccess Access;
  EXPECT_EQ(Access.GetItems(), Access.GetItems());
  EXPECT_EQ(Access.GetVersions(), Access.GetVersions());
  EXPECT_EQ(Access.GetSoftwares(), Access.GetSoftwares());
  // The aggregate holds the version repository and so does the software repository.
  EXPECT_EQ(Access.GetVersions().use_count(), 3);
  EXPECT_EQ(Access.GetItems().use_count(), 3);
  // The software repository is held only by the aggregate and the pointer returned here.
  EXPECT_EQ(Access.GetSoftwares().use_count(), 2);
}

TEST_F(TRepositoryTest, ARepositoryOutlivesTheAggregate) {
  AddProducts(1);
  AddVersionTo(1, "1.0");
  std::shared_ptr<IKIItems> Kept;
  {
    auto Access = std::make_shared<TKCDataAccess>();
    Kept = Access->GetItems();
  }
  // Once the aggregate is destroyed, Kept is the only owner left, and inserting and listing still
  // work through it.
  EXPECT_EQ(Kept.use_count(), 1);
  EXPECT_EQ(Kept->InsertItem(1, 1, MakeItem("still here", itNeed)), 0);
  TKTItems List;
  Kept->GetItemList(1, 1, itAll, List);
  ASSERT_EQ(List.size(), 1u);
  EXPECT_EQ(List[0].SortDescription, "still here");
}

// Records what the software repository asks of the version repository it was given.
class TRecordingVersions : public IKIVersions {
 public:
  // These overrides do nothing; only ExportVersions is used by the export.
  std::int32_t UpdateVersion(std::int32_t, const TKTVersion&) override { return 0; }
  std::int32_t DeleteVersion(std::int32_t) override { return 0; }
  std::int32_t InsertVersion(std::int32_t, const TKTVersion&) override { return 0; }
  std::int32_t GetVersionList(std::int32_t, TKTVersions&) override { return 0; }
  std::string GetVersionName(std::int32_t, std::int32_t) override { return ""; }
  void GetVersion(std::int32_t, TKTVersion&) override {}
  // Records which product was asked for, writes a marker and returns 5, so the test can follow
  // both the text and the result.
  std::int32_t ExportVersions(std::int32_t SoftwareID, TKCReportStream* Stream) override {
    ExportedID = SoftwareID;
    Stream->WriteTextToStream("<versions/>");
    return 5;
  }
  std::string LastErrorMessage() const override { return ""; }

  std::int32_t ExportedID = -1;
};

TEST_F(TRepositoryTest, ExportSoftwareWritesTheVersionsOfItsVersionRepository) {
  auto Recorder = std::make_shared<TRecordingVersions>();
  TKCSoftware Software(Recorder);
  const auto FileName = FTemp.Path() / "report.html";
  EXPECT_EQ(Software.ExportSoftware(8, FileName.string()), 5);  // its result is passed on
  EXPECT_EQ(Recorder->ExportedID, 8);
  // The marker sits between the report's closing div and the centered div, which shows where the
  // version output is spliced into the report.
  EXPECT_NE(ReadFile(FileName).find("</div><versions/><div style=\"text-align:center\">"),
            std::string::npos);
}

}  // namespace
