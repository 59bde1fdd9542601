// The database file changed under the running program: made read-only, deleted, replaced by
// garbage. Every write through the page commands must say that it failed and why, nothing
// may claim success, and the program (here: the command handler) stays usable.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "CommandFixture.h"
#include "browser/CommandUrls.h"
#include "data/sqlite/DataBase.h"

namespace fs = std::filesystem;

namespace {

class DataBaseFaultTest : public TCommandFixture {
 protected:
  void SetUp() override {
    TCommandFixture::SetUp();
    FSoftware = AddSoftware("Product");
    FVersion = AddVersion(FSoftware, "1.0", "Name 1.0");
    FItem = AddItem(FSoftware, FVersion, itBug, "Crash on start");
  }

  struct TWrite {
    const char* Name;
    std::string Url;
    std::optional<std::string> Body;
  };
  // Every command that writes to the database.
  std::vector<TWrite> Writes() const {
    const std::string S = std::to_string(FSoftware);
    const std::string V = std::to_string(FVersion);
    const std::string I = std::to_string(FItem);
    const std::string Item = "SoftwareID=" + S + "&VersionID=" + V + "&ItemID=" + I;
    return {
        {"AddVersion", CommandUrl("AddVersion"),
         "edtVersionString=2.0&edtVersionName=Next&rgStatus=0&SoftwareID=" + S},
        {"AddItem", CommandUrl("AddItem"),
         "edtSortDescription=New&edtNotes=n&ItemType=0&rgStatus=0&SoftwareID=" + S +
             "&VersionID=" + V},
        {"UpdateItemStatus type",
         CommandUrl("UpdateItemStatus", Item + "&action=" + std::to_string(iaFixed)),
         {}},
        {"UpdateItemStatus status",
         CommandUrl("UpdateItemStatus", Item + "&action=" + std::to_string(iaFinished)),
         {}},
        {"DeleteItem", CommandUrl("DeleteItem", Item), {}},
        {"DeleteVersion", CommandUrl("DeleteVersion", "SoftwareID=" + S + "&VersionID=" + V), {}},
    };
  }

  // Each write is answered with the failure page and its reason, shown in the error box too,
  // and none claims success. Reason is a text the message must hold.
  void ExpectEveryWriteRefused(const std::string& Reason) {
    for (const TWrite& Write : Writes()) {
      SCOPED_TRACE(Write.Name);
      FShownErrors.clear();
      TFakeAnswer Answer;
      try {
        Answer = Issue(Write.Url, Write.Body);
      } catch (const std::exception& Error) {
        // An error out of the handler: the adapter shows it and keeps the previous page.
        EXPECT_NE(std::string(Error.what()).find(Reason), std::string::npos) << Error.what();
        continue;
      }
      EXPECT_TRUE(Answer.Handled);
      EXPECT_FALSE(ClaimsSuccess(Answer)) << Answer.Body;
      EXPECT_NE(Answer.Body.find("Not saved"), std::string::npos) << Answer.Body;
      ASSERT_EQ(FShownErrors.size(), 1u);
      EXPECT_NE(FShownErrors[0].find(Reason), std::string::npos) << FShownErrors[0];
    }
  }

  std::int32_t FSoftware = 0, FVersion = 0, FItem = 0;
};

TEST_F(DataBaseFaultTest, ReadOnlyFileRefusesEveryWriteAndLosesNothing) {
  const std::string Before = ReadFile(DataBaseFile());
  {
    TImmutable ReadOnly(DataBaseFile());
    if (!ReadOnly.Active()) {
      GTEST_SKIP() << "the file system refuses the immutable attribute: " << std::strerror(errno);
    }
    ExpectEveryWriteRefused("disk I/O error");
    EXPECT_EQ(ReadFile(DataBaseFile()), Before);
    // SQLite keeps the journal of the failed write and cannot roll it back while the file
    // refuses writes, so a page read may fail too; it says why and changes nothing.
    try {
      Issue(VersionsPageUrl(FSoftware));
    } catch (const std::exception& Error) {
      EXPECT_NE(std::string(Error.what()).find("disk I/O error"), std::string::npos)
          << Error.what();
    }
  }
  // Writable again: everything is as it was before the failed writes, and writes work.
  const TFakeAnswer Page = Issue(ItemsPageUrl(FSoftware, FVersion));
  EXPECT_NE(Page.Body.find("Crash on start"), std::string::npos);
  EXPECT_EQ(CountRows(DataBaseFile(), "versions"), 1);
  EXPECT_EQ(ItemsOf(FSoftware, FVersion).size(), 1u);
  EXPECT_EQ(ItemsOf(FSoftware, FVersion)[0].ItemType, itBug);
  EXPECT_TRUE(ClaimsSuccess(Issue(Writes()[0].Url, Writes()[0].Body)));
}

TEST_F(DataBaseFaultTest, DeletedFileRefusesEveryWrite) {
  ASSERT_EQ(unlink(DataBaseFile().c_str()), 0);
  // SQLite notices that its file is gone and refuses to write into the orphaned copy.
  ExpectEveryWriteRefused("cannot be written: the file was moved, replaced or deleted");
  // Nothing was written into a file nobody can reach again, and none was made anew.
  EXPECT_FALSE(fs::exists(DataBaseFile()));
}

TEST_F(DataBaseFaultTest, FileReplacedByAnotherRefusesEveryWrite) {
  const std::string Garbage(8192, '\x5a');
  WriteFile(FFolder + "other", Garbage);
  ASSERT_EQ(rename((FFolder + "other").c_str(), DataBaseFile().c_str()), 0);
  ExpectEveryWriteRefused("cannot be written: the file was moved, replaced or deleted");
  EXPECT_EQ(ReadFile(DataBaseFile()), Garbage);
}

TEST_F(DataBaseFaultTest, FileOverwrittenWithGarbageRefusesWritesAndPages) {
  std::string Garbage = "not a database at all\n";
  Garbage.resize(16384, '\x01');
  WriteFile(DataBaseFile(), Garbage);  // same file, new bytes
  ExpectEveryWriteRefused("not a database");
  // A page cannot be built: the error names the cause, and nothing repairs the file.
  try {
    Issue(VersionsPageUrl(FSoftware));
    ADD_FAILURE() << "a page was built from garbage";
  } catch (const std::exception& Error) {
    EXPECT_NE(std::string(Error.what()).find("not a database"), std::string::npos) << Error.what();
  }
  EXPECT_EQ(ReadFile(DataBaseFile()), Garbage);
}

}  // namespace
