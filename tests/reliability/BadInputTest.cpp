// Input no form produces: a 10 MB post body, a 1 MB URL, invalid UTF-8 in posts and in
// stored texts, IDs at and beyond the 32-bit range. Each gets a clear answer, and what is
// stored is exactly what was sent, or nothing.
#include <glib.h>
#include <sqlite3.h>

#include <climits>
#include <filesystem>

#include "CommandFixture.h"
#include "browser/CommandUrls.h"
#include "browser/PageBuilders.h"
#include "data/records/IDataAccess.h"
#include "data/sqlite/DataBase.h"

namespace fs = std::filesystem;

namespace {

bool IsUtf8(const std::string& Text) {
  return g_utf8_validate(Text.data(), static_cast<gssize>(Text.size()), nullptr);
}

class BadInputTest : public TCommandFixture {
 protected:
  void SetUp() override {
    TCommandFixture::SetUp();
    FSoftware = AddSoftware("Product");
    FVersion = AddVersion(FSoftware, "1.0", "Name 1.0");
  }

  std::string ItemsUrl() const { return ItemsPageUrl(FSoftware, FVersion); }
  std::string AddItemBody(const std::string& Description, const std::string& Notes) const {
    return "edtSortDescription=" + Description + "&edtNotes=" + Notes +
           "&ItemType=1&rgStatus=0&SoftwareID=" + std::to_string(FSoftware) +
           "&VersionID=" + std::to_string(FVersion);
  }
  void ExecRaw(const std::string& SQL) {
    ASSERT_EQ(sqlite3_exec(FileDataBase().Handle(), SQL.c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(FileDataBase().Handle());
  }

  std::int32_t FSoftware = 0, FVersion = 0;
};

TEST_F(BadInputTest, TenMegabytePostIsStoredWhole) {
  // 10 MB of notes, a quarter of it percent-escaped the way a browser sends "<" and "&".
  std::string Notes;
  while (Notes.size() < 10 * 1024 * 1024) Notes += "line%3C%26+of+notes+";
  const TFakeAnswer Answer = Issue(CommandUrl("AddItem"), AddItemBody("Big+one", Notes));
  EXPECT_TRUE(ClaimsSuccess(Answer));
  const TKTItems Items = ItemsOf(FSoftware, FVersion);
  ASSERT_EQ(Items.size(), 1u);
  EXPECT_EQ(Items[0].SortDescription, "Big one");
  EXPECT_EQ(Items[0].Notes.size(), Notes.size() / 20 * 16);
  EXPECT_EQ(Items[0].Notes.substr(0, 32), "line<& of notes line<& of notes ");
  // The page with it builds whole and escapes it.
  const TFakeAnswer Page = Issue(ItemsUrl());
  EXPECT_EQ(Page.Body.size(), static_cast<std::size_t>(Page.ResponseLength));
  EXPECT_NE(Page.Body.find("line&lt;&amp; of notes"), std::string::npos);
}

TEST_F(BadInputTest, MegabyteUrlsGetAnAnswer) {
  const std::string Pad(1024 * 1024, 'p');
  // A long parameter after the real ones: the page of the software.
  TFakeAnswer Page = Issue(VersionsPageUrl(FSoftware) + "&pad=" + Pad);
  EXPECT_TRUE(Page.Handled);
  EXPECT_NE(Page.Body.find("Name 1.0"), std::string::npos);
  // A megabyte of digits is no 32-bit number: the default software 0, which has nothing.
  Page = Issue(CommandUrl("GetSoftwareVersion", "SoftwareID=" + std::string(1 << 20, '9')));
  EXPECT_TRUE(Page.Handled);
  EXPECT_EQ(Page.Body.find("Name 1.0"), std::string::npos);
  EXPECT_NE(Page.Body.find("Have No data"), std::string::npos);
  // A megabyte command and a megabyte resource name are not handled.
  EXPECT_FALSE(Issue(CommandUrl(Pad)).Handled);
  EXPECT_FALSE(Issue("files://Res/" + Pad).Handled);
}

TEST_F(BadInputTest, InvalidUtf8InPostsIsStoredAsReplacementCharacters) {
  // Escaped and raw ill-formed bytes, an overlong "/" and a lone surrogate.
  const TFakeAnswer Answer = Issue(CommandUrl("AddItem"), AddItemBody("a%FF%FEb",
                                                                      "raw\xff\xc0\xaf"
                                                                      "end%ED%A0%80"));
  EXPECT_TRUE(ClaimsSuccess(Answer));
  const TKTItems Items = ItemsOf(FSoftware, FVersion);
  ASSERT_EQ(Items.size(), 1u);
  EXPECT_EQ(Items[0].SortDescription, "a\uFFFD\uFFFDb");
  EXPECT_TRUE(IsUtf8(Items[0].Notes));
  EXPECT_EQ(Items[0].Notes.substr(0, 3), "raw");
  EXPECT_EQ(Items[0].Notes.find('/'), std::string::npos);  // the overlong "/" stays harmless
  // An undecodable escape stores nothing and says why.
  EXPECT_THROW(Issue(CommandUrl("AddItem"), AddItemBody("bad%zzescape", "n")), std::runtime_error);
  EXPECT_EQ(ItemsOf(FSoftware, FVersion).size(), 1u);
}

TEST_F(BadInputTest, InvalidUtf8InStoredTextsGivesWellFormedPagesAndReport) {
  // A file written by another program: bytes that are not UTF-8 in every text column.
  const std::string Bad = "x'||X'FF3CC0AF'||'y";
  ExecRaw("UPDATE software SET SoftwareName='" + Bad + "', Notes='" + Bad + "'");
  ExecRaw("UPDATE versions SET VersionString='" + Bad + "', VersionName='" + Bad + "'");
  ExecRaw(
      "INSERT INTO Items(SoftwareID,VersionID,SortDescription,Notes,ItemType,Status,"
      "CreatedTime) VALUES(" +
      std::to_string(FSoftware) + "," + std::to_string(FVersion) + ",'" + Bad + "','" + Bad +
      "',1,0,45000.5)");
  const TFakeAnswer Versions = Issue(VersionsPageUrl(FSoftware));
  const TFakeAnswer Items = Issue(ItemsUrl());
  const std::string Report = FFolder + "report.html";
  ASSERT_EQ(GlobalDataAccess->GetSoftwares()->ExportSoftware(FSoftware, Report), erDone);
  for (const std::string& Page : {Versions.Body, Items.Body, ReadFile(Report)}) {
    EXPECT_TRUE(IsUtf8(Page));
    EXPECT_EQ(Page.find("\x3C\xC0"), std::string::npos);  // the "<" is escaped
    EXPECT_NE(Page.find("x\uFFFD&lt;"), std::string::npos);
  }
}

TEST_F(BadInputTest, IdsAtAndBeyondThe32BitRange) {
  struct TCase {
    std::string Text;
    bool Fits;
  };
  const std::string Versions = CommandUrl("GetSoftwareVersion", "SoftwareID=");
  // At the range's ends: a page, empty, for that software.
  for (const char* Id : {"2147483647", "-2147483648", "0x7FFFFFFF"}) {
    const TFakeAnswer Page = Issue(Versions + Id);
    EXPECT_TRUE(Page.Handled) << Id;
    EXPECT_NE(Page.Body.find("Have No data"), std::string::npos) << Id;
  }
  // Beyond it, nothing wraps round to an existing record: 4294967297 is not software 1.
  ASSERT_EQ(FSoftware, 1);
  for (const char* Id :
       {"4294967297", "2147483648", "-2147483649", "0x100000001", "99999999999999999999999"}) {
    const TFakeAnswer Page = Issue(Versions + Id);
    EXPECT_EQ(Page.Body.find("Name 1.0"), std::string::npos) << Id;
    EXPECT_THROW(Issue(CommandUrl("AddVersion"),
                       std::string("edtVersionString=9&edtVersionName=n&SoftwareID=") + Id),
                 std::runtime_error)
        << Id;
    // An item for an ID out of range is refused, not filed under -1 where no page lists it.
    EXPECT_THROW(Issue(CommandUrl("AddItem"),
                       "edtSortDescription=lost&edtNotes=&SoftwareID=" + std::string(Id) +
                           "&VersionID=" + std::to_string(FVersion)),
                 std::runtime_error)
        << Id;
  }
  EXPECT_EQ(CountRows(DataBaseFile(), "versions"), 1);
  EXPECT_EQ(CountRows(DataBaseFile(), "Items"), 0);
  // Deleting an ID out of range deletes nothing.
  const std::int32_t Item = AddItem(FSoftware, FVersion, itBug, "kept");
  Issue(CommandUrl("DeleteItem",
                   "SoftwareID=1&VersionID=1&ItemID=" + std::to_string(4294967296LL + Item)));
  EXPECT_EQ(ItemsOf(FSoftware, FVersion).size(), 1u);
}

TEST_F(BadInputTest, StoredIdsBeyondThe32BitRangeAreNeverTakenForOthers) {
  // A file whose ID counters stand at 2^32: a new item would read back as ID 1, and its
  // buttons would change item 1. The add is refused instead, and nothing is stored.
  const std::int32_t First = AddItem(FSoftware, FVersion, itBug, "first");
  ASSERT_EQ(First, 1);
  ExecRaw("UPDATE sqlite_sequence SET seq=4294967296");
  const TFakeAnswer Added = Issue(CommandUrl("AddItem"), AddItemBody("second", ""));
  EXPECT_FALSE(ClaimsSuccess(Added)) << Added.Body;
  ASSERT_EQ(FShownErrors.size(), 1u);
  EXPECT_NE(FShownErrors[0].find("no IDs left"), std::string::npos) << FShownErrors[0];
  EXPECT_EQ(CountRows(DataBaseFile(), "Items"), 1);
  EXPECT_FALSE(ClaimsSuccess(
      Issue(CommandUrl("AddVersion"),
            "edtVersionString=2&edtVersionName=n&SoftwareID=" + std::to_string(FSoftware))));
  EXPECT_EQ(FShownErrors.size(), 2u);
  EXPECT_EQ(CountRows(DataBaseFile(), "versions"), 1);
  TKTSoftware Software;
  Software.SoftwareName = "third";
  EXPECT_THROW(GlobalDataAccess->GetSoftwares()->InsertSoftware(Software), std::runtime_error);
  EXPECT_EQ(CountRows(DataBaseFile(), "software"), 1);
}

}  // namespace
