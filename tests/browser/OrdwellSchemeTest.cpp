#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>

#include "base/HtmlText.h"
#include "base/KeyValueUtility.h"
#include "base/ProgramDir.h"
#include "browser/CommandUrls.h"
#include "browser/OrdwellScheme.h"
#include "data/records/IDataAccess.h"
#include "data/records/ReportHtml.h"
#include "data/sqlite/DataBase.h"
#include "support/BrowserTestSupport.h"

namespace {

// Start of the answer script that goes to a product's version list; cases append the software ID
// and the closing quote and tag.
const std::string VersionsRedirect =
    "<script>location.href=\"client://Ordwell/GetSoftwareVersion?SoftwareID=";
// Same for a version's item list; cases append the software ID, then &VersionID= and the version
// ID.
const std::string ItemsRedirect =
    "<script>location.href=\"client://Ordwell/GetSoftwareVersionItem?SoftwareID=";

// None expects no MIME type, a length of -1 and no body; Exact expects the body to equal
// Case.Body; Page expects a built page that contains Case.Body and whose length matches what was
// read.
enum class TBody { None, Exact, Page };

struct TCommandCase {
  const char* Name;
  std::string Url;
  std::optional<std::string> Post;
  bool Handled;
  TBody Kind;
  std::string Body;
  // Window commands expected in FHandle.Calls, in order; the comparison is exact, so any extra
  // call fails the case.
  std::vector<std::string> Calls;
};

// Software 1 with version 1 holding item 1.
class SeededTest : public BrowserTest {
 protected:
  // The IDs are asserted to be 1 so that table rows can name software 1, version 1 and item 1 as
  // literals.
  void SetUp() override {
    BrowserTest::SetUp();
    ASSERT_EQ(AddSoftware("Alpha"), 1);
    ASSERT_EQ(AddVersion(1, "1.0", "First"), 1);
    ASSERT_EQ(AddItem(1, 1, itBug, "Crash"), 1);
  }
};

class CommandTableTest : public SeededTest, public ::testing::WithParamInterface<TCommandCase> {};

TEST_P(CommandTableTest, AnswersAndCalls) {
  const TCommandCase& Case = GetParam();
  const TFakeAnswer Answer = FEngine->Issue(Case.Url, Case.Post);
  EXPECT_EQ(Answer.Handled, Case.Handled);
  switch (Case.Kind) {
    case TBody::None:
      EXPECT_EQ(Answer.MimeType, "");
      // When no body is set, the reported length is -1.
      EXPECT_EQ(Answer.ResponseLength, -1);
      EXPECT_EQ(Answer.Body, "");
      break;
    case TBody::Exact:
      EXPECT_EQ(Answer.MimeType, "text/html");
      EXPECT_EQ(Answer.Body, Case.Body);
      // The reported length must be the body's byte count, so the engine reads neither too little
      // nor past the end.
      EXPECT_EQ(Answer.ResponseLength, static_cast<std::int32_t>(Case.Body.size()));
      break;
    case TBody::Page:
      EXPECT_EQ(Answer.MimeType, "text/html");
      EXPECT_NE(Answer.Body.find(Case.Body), std::string::npos) << Answer.Body;
      EXPECT_EQ(Answer.ResponseLength, static_cast<std::int32_t>(Answer.Body.size()));
      break;
  }
  EXPECT_EQ(FHandle.Calls, Case.Calls);
  // No command in the table may show an error, even those with missing or unreadable IDs.
  EXPECT_TRUE(FShownErrors.empty());
}

// Notes on the rows: command names match in any case, but the host must be exactly Ordwell, and a
// slash after the name is not handled. A missing required ID gives no body and no call. An
// unreadable number reads as 0 and $10 as 16, as EditItem(1,16,0) shows. AddVersion without a body
// still confirms, with SoftwareID -1. Export and ReleaseNotes are passed to the window but left
// unhandled, with Export defaulting to software 0. An unknown action still answers Update Success.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommandTableTest,
    ::testing::Values(
        TCommandCase{"AddVersion",
                     CommandUrl("AddVersion"),
                     "edtVersionString=2.0&edtVersionName=Second&rgStatus=1&SoftwareID=1",
                     true,
                     TBody::Exact,
                     "Added Success;" + VersionsRedirect + "1\"</script>",
                     {"AddVersion(1)"}},
        TCommandCase{"AddVersionWithoutPost",
                     CommandUrl("AddVersion"),
                     std::nullopt,
                     true,
                     TBody::Exact,
                     "Added Success;" + VersionsRedirect + "-1\"</script>",
                     {}},
        TCommandCase{"AddItem",
                     CommandUrl("AddItem"),
                     "ItemType=1&edtNotes=n&edtSortDescription=d&rgStatus=2&SoftwareID=1&"
                     "VersionID=1",
                     true,
                     TBody::Exact,
                     "Added Success;" + ItemsRedirect + "1&VersionID=1\"</script>",
                     {}},
        TCommandCase{"GetSoftwareVersion",
                     VersionsPageUrl(1),
                     std::nullopt,
                     true,
                     TBody::Page,
                     "id=\"Version1\"",
                     {}},
        TCommandCase{"CommandNamesIgnoreCase",
                     "client://Ordwell/getsoftwareversion?SoftwareID=1",
                     std::nullopt,
                     true,
                     TBody::Page,
                     "id=\"Version1\"",
                     {}},
        TCommandCase{"GetSoftwareVersionItem",
                     ItemsPageUrl(1, 1),
                     std::nullopt,
                     true,
                     TBody::Page,
                     "id=\"Items1\" ",
                     {}},
        TCommandCase{"DeleteVersionWithoutVersionID",
                     CommandUrl("DeleteVersion", "SoftwareID=1"),
                     std::nullopt,
                     true,
                     TBody::None,
                     "",
                     {}},
        TCommandCase{"DeleteVersionUnreadableID",
                     CommandUrl("DeleteVersion", "SoftwareID=1&VersionID=x"),
                     std::nullopt,
                     true,
                     TBody::Exact,
                     "Added Success;" + VersionsRedirect + "1\"</script>",
                     {}},
        TCommandCase{"DeleteItem",
                     CommandUrl("DeleteItem", "SoftwareID=1&VersionID=1&ItemID=9"),
                     std::nullopt,
                     true,
                     TBody::Exact,
                     "Added Success;" + ItemsRedirect + "1&VersionID=1\"</script>",
                     {}},
        TCommandCase{"DeleteItemWithoutItemID",
                     CommandUrl("DeleteItem", "SoftwareID=1&VersionID=1"),
                     std::nullopt,
                     true,
                     TBody::None,
                     "",
                     {}},
        TCommandCase{"EditVersion",
                     CommandUrl("EditVersion", "SoftwareID=1&VersionID=2"),
                     std::nullopt,
                     true,
                     TBody::None,
                     "",
                     {"EditVersion(1,2)"}},
        TCommandCase{"EditVersionWithoutSoftwareID",
                     CommandUrl("EditVersion", "VersionID=2"),
                     std::nullopt,
                     true,
                     TBody::None,
                     "",
                     {}},
        TCommandCase{"EditItem",
                     CommandUrl("EditItem", "SoftwareID=1&VersionID=$10&ItemID=x"),
                     std::nullopt,
                     true,
                     TBody::None,
                     "",
                     {"EditItem(1,16,0)"}},
        TCommandCase{"EditItemWithoutVersionID",
                     CommandUrl("EditItem", "SoftwareID=1&ItemID=3"),
                     std::nullopt,
                     true,
                     TBody::None,
                     "",
                     {}},
        TCommandCase{"AddSoftware",
                     CommandUrl("AddSoftware"),
                     std::nullopt,
                     true,
                     TBody::None,
                     "",
                     {"AddSoftware()"}},
        TCommandCase{
            "BackUp", "client://Ordwell/backup", std::nullopt, true, TBody::None, "", {"BackUp()"}},
        TCommandCase{"SynchronizeData",
                     CommandUrl("SynchronizeData"),
                     std::nullopt,
                     true,
                     TBody::None,
                     "",
                     {"SynchronizeData()"}},
        TCommandCase{"UpdateItemStatusUnknownAction",
                     CommandUrl("UpdateItemStatus", "SoftwareID=1&VersionID=1&ItemID=1&action=7"),
                     std::nullopt,
                     true,
                     TBody::Exact,
                     "Update Success;" + ItemsRedirect + "1&VersionID=1\"</script>",
                     {}},
        TCommandCase{"UpdateItemStatusDefaults",
                     CommandUrl("UpdateItemStatus"),
                     std::nullopt,
                     true,
                     TBody::Exact,
                     "Update Success;" + ItemsRedirect + "0&VersionID=0\"</script>",
                     {}},
        TCommandCase{"ExportIsNotHandled",
                     CommandUrl("Export", "SoftwareID=4"),
                     std::nullopt,
                     false,
                     TBody::None,
                     "",
                     {"Export(4)"}},
        TCommandCase{"ExportDefault",
                     "client://Ordwell/EXPORT",
                     std::nullopt,
                     false,
                     TBody::None,
                     "",
                     {"Export(0)"}},
        TCommandCase{"ReleaseNotesAskTheWindow",
                     CommandUrl("ReleaseNotes", "SoftwareID=6"),
                     std::nullopt,
                     false,
                     TBody::None,
                     "",
                     {"ReleaseNotes(6)"}},
        TCommandCase{"UnknownCommand",
                     CommandUrl("Nothing", "SoftwareID=1"),
                     std::nullopt,
                     false,
                     TBody::None,
                     "",
                     {}},
        TCommandCase{"EmptyCommand", CommandUrlBase, std::nullopt, false, TBody::None, "", {}},
        TCommandCase{"SlashAfterCommand",
                     "client://Ordwell/AddSoftware/",
                     std::nullopt,
                     false,
                     TBody::None,
                     "",
                     {}},
        TCommandCase{
            "OtherHost", "client://ordwell/AddSoftware", std::nullopt, false, TBody::None, "", {}}),
    [](const ::testing::TestParamInfo<TCommandCase>& Info) { return Info.param.Name; });

using OrdwellSchemeTest = BrowserTest;

// Each field is URL-decoded: + becomes a space, %2B a plus and %E4%B8%AD one UTF-8 character, and
// <b> is stored as typed, unescaped. SoftwareID appears twice and the first one is used, since the
// version is found under Software.
TEST_F(OrdwellSchemeTest, AddVersionStoresDecodedFields) {
  const std::int32_t Software = AddSoftware("Alpha");
  // OleDateNow counts days, so the 1e-6 slack below is under a tenth of a second.
  const double Before = OleDateNow();
  const TFakeAnswer Answer = FEngine->Issue(
      CommandUrl("AddVersion"),
      "edtVersionString=1.0+beta%2B1&edtVersionName=%E4%B8%AD+%3Cb%3E&rgStatus=258&SoftwareID=" +
          std::to_string(Software) + "&SoftwareID=99");
  const double After = OleDateNow();
  ASSERT_TRUE(Answer.Handled);
  const TKTVersions Versions = VersionsOf(Software);
  ASSERT_EQ(Versions.size(), 1u);
  EXPECT_EQ(Versions[0].VersionString, "1.0 beta+1");
  EXPECT_EQ(Versions[0].VersionName, "\xE4\xB8\xAD <b>");
  EXPECT_EQ(Versions[0].Status, stFinished);  // the low byte of 258
  // A new version starts and ends at the moment it was added.
  EXPECT_EQ(Versions[0].StartTime, Versions[0].EndTime);
  EXPECT_GE(Versions[0].StartTime, Before - 1e-6);
  EXPECT_LE(Versions[0].StartTime, After + 1e-6);
}

TEST_F(OrdwellSchemeTest, AddVersionWithoutUsableSoftwareIDRaisesAndStoresNothing) {
  // A missing, negative or non-numeric SoftwareID each raise with the same fixed message and pass
  // nothing to the window.
  for (const std::string Body : {"edtVersionString=1.0", "edtVersionString=1.0&SoftwareID=-1",
                                 "edtVersionString=1.0&SoftwareID=abc"}) {
    try {
      FEngine->Issue(CommandUrl("AddVersion"), Body);
      ADD_FAILURE() << "no error for " << Body;
    } catch (const std::exception& Error) {
      EXPECT_STREQ(Error.what(), "Error Message");
    }
  }
  EXPECT_TRUE(FHandle.Calls.empty());
}

TEST_F(OrdwellSchemeTest, AddItemStoresLowBytesAndDecodedTexts) {
  const std::int32_t Software = AddSoftware("Alpha");
  const std::int32_t Version = AddVersion(Software, "1", "v");
  // ItemType 257 keeps only its low byte, 1, which reads back as itBug; %0D%0A decodes to CR LF
  // and %26 to &.
  FEngine->Issue(CommandUrl("AddItem"),
                 "ItemType=257&rgStatus=1&edtNotes=line1%0D%0Aline2&edtSortDescription=a%26b&"
                 "SoftwareID=" +
                     std::to_string(Software) + "&VersionID=" + std::to_string(Version));
  const TKTItems Items = ItemsOf(Software, Version);
  ASSERT_EQ(Items.size(), 1u);
  EXPECT_EQ(Items[0].ItemType, itBug);
  EXPECT_EQ(Items[0].Status, stProcessing);
  EXPECT_EQ(Items[0].Notes, "line1\r\nline2");
  EXPECT_EQ(Items[0].SortDescription, "a&b");
  // 1.0 / 24 / 60 of a day allows one minute of slack for the creation time.
  EXPECT_NEAR(Items[0].CreatedTime, OleDateNow(), 1.0 / 24 / 60);
}

TEST_F(OrdwellSchemeTest, UndecodableEscapeRaisesAndStoresNothing) {
  // %zz is not a hex escape, so decoding raises runtime_error before anything is stored.
  EXPECT_THROW(FEngine->Issue(CommandUrl("AddItem"), "edtNotes=50%zz&SoftwareID=1&VersionID=1"),
               std::runtime_error);
  EXPECT_TRUE(ItemsOf(1, 1).empty());
}

TEST_F(OrdwellSchemeTest, OnlyTheFirstPostElementIsRead) {
  const std::int32_t Software = AddSoftware("Alpha");
  // The request is built by hand so that its post data can hold two elements; only the first is
  // parsed, so the name stays "one".
  auto Request = std::make_shared<TFakeRequest>(CommandUrl("AddVersion"), std::nullopt);
  Request->SetPostData(MakeFakePostData(
      {"edtVersionString=1.0&edtVersionName=one&SoftwareID=" + std::to_string(Software),
       "edtVersionName=two"}));
  FEngine->Issue(Request);
  const TKTVersions Versions = VersionsOf(Software);
  ASSERT_EQ(Versions.size(), 1u);
  EXPECT_EQ(Versions[0].VersionName, "one");
}

TEST_F(OrdwellSchemeTest, DeleteCommandsDelete) {
  const std::int32_t Software = AddSoftware("Alpha");
  const std::int32_t Keep = AddVersion(Software, "1", "keep");
  const std::int32_t Gone = AddVersion(Software, "2", "gone");
  const std::int32_t Item = AddItem(Software, Keep, itNeed, "a");
  AddItem(Software, Keep, itNeed, "b");
  const std::string Ids = "SoftwareID=" + std::to_string(Software) + "&VersionID=";

  // Only the named version goes; the kept version and its items stay.
  FEngine->Issue(CommandUrl("DeleteVersion", Ids + std::to_string(Gone)));
  ASSERT_EQ(VersionsOf(Software).size(), 1u);
  EXPECT_EQ(VersionsOf(Software)[0].ID, Keep);

  // Only the named item goes; its neighbour "b" stays.
  FEngine->Issue(
      CommandUrl("DeleteItem", Ids + std::to_string(Keep) + "&ItemID=" + std::to_string(Item)));
  const TKTItems Items = ItemsOf(Software, Keep);
  ASSERT_EQ(Items.size(), 1u);
  EXPECT_EQ(Items[0].SortDescription, "b");
}

// An action number with the type and status the first item should have after it.
struct TActionCase {
  std::int32_t Action;
  TKTItemType ItemType;
  TKTStatus Status;
};

class UpdateItemStatusTest : public BrowserTest,
                             public ::testing::WithParamInterface<TActionCase> {};

// Both items start as fixed and finished, so an action shows as a change to one field; the second
// item must be left exactly as it was.
TEST_P(UpdateItemStatusTest, ChangesTypeOrStatus) {
  const std::int32_t Software = AddSoftware("Alpha");
  const std::int32_t Version = AddVersion(Software, "1", "v");
  const std::int32_t Item = AddItem(Software, Version, itFixed, "x", "", stFinished);
  const std::int32_t Other = AddItem(Software, Version, itFixed, "y", "", stFinished);
  const TFakeAnswer Answer = FEngine->Issue(CommandUrl(
      "UpdateItemStatus",
      "SoftwareID=" + std::to_string(Software) + "&VersionID=" + std::to_string(Version) +
          "&ItemID=" + std::to_string(Item) + "&action=" + std::to_string(GetParam().Action)));
  EXPECT_EQ(Answer.Body, "Update Success;" + ItemsRedirect + std::to_string(Software) +
                             "&VersionID=" + std::to_string(Version) + "\"</script>");
  const TKTItems Items = ItemsOf(Software, Version);
  ASSERT_EQ(Items.size(), 2u);
  EXPECT_EQ(Items[0].ItemType, GetParam().ItemType);
  EXPECT_EQ(Items[0].Status, GetParam().Status);
  EXPECT_EQ(Items[1].ID, Other);
  EXPECT_EQ(Items[1].ItemType, itFixed);
  EXPECT_EQ(Items[1].Status, stFinished);
}

// Type actions set the type and keep the status; status actions set the status and keep the type.
INSTANTIATE_TEST_SUITE_P(Actions, UpdateItemStatusTest,
                         ::testing::Values(TActionCase{iaNeed, itNeed, stFinished},
                                           TActionCase{iaBug, itBug, stFinished},
                                           TActionCase{iaFixed, itFixed, stFinished},
                                           TActionCase{iaProcessing, itFixed, stProcessing},
                                           TActionCase{iaWaiting, itFixed, stWaiting},
                                           TActionCase{iaFinished, itFixed, stFinished},
                                           // Numbers that are no action change nothing.
                                           TActionCase{0, itFixed, stFinished},
                                           TActionCase{7, itFixed, stFinished}));

// BackUrl is the back link as written in the page's HTML, so & appears as &amp;.
struct TFailureCase {
  const char* Name;
  std::string Url;
  std::optional<std::string> Post;
  const char* BackUrl;
};

// A store that refuses writes: the command says so instead of confirming, and the message
// reaches the error box.
class FailedWriteTest : public SeededTest, public ::testing::WithParamInterface<TFailureCase> {
 protected:
  void SetUp() override {
    SeededTest::SetUp();
    // Writes are broken only after the seed rows exist, so those rows are there for the final
    // counts.
    BreakWrites();
  }
};

// Every write command must fail the same way: it is handled, answers an HTML page and confirms
// nothing.
TEST_P(FailedWriteTest, AnswersFailurePageAndShowsMessage) {
  const TFakeAnswer Answer = FEngine->Issue(GetParam().Url, GetParam().Post);
  EXPECT_TRUE(Answer.Handled);
  EXPECT_EQ(Answer.MimeType, "text/html");
  // Failure pages must not carry "Success;", which the confirming answers contain.
  EXPECT_EQ(Answer.Body.find("Success;"), std::string::npos) << Answer.Body;
  EXPECT_NE(Answer.Body.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(Answer.Body.find(std::string("<a href=\"") + GetParam().BackUrl + "\">"),
            std::string::npos)
      << Answer.Body;
  ASSERT_EQ(FShownErrors.size(), 1u);
  // The message uses the program's own wording for a read-only store, and the database's raw
  // "attempt to write" text must not appear in it.
  EXPECT_NE(FShownErrors[0].find("cannot be written: Ordwell has it open for reading only"),
            std::string::npos)
      << FShownErrors[0];
  EXPECT_EQ(FShownErrors[0].find("attempt to write"), std::string::npos) << FShownErrors[0];
  // The page repeats the shown message, HTML-escaped, in a paragraph.
  EXPECT_NE(Answer.Body.find("<p>" + HtmlEscape(FShownErrors[0]) + "</p>"), std::string::npos)
      << Answer.Body;
  // The seeded item and version are both still there.
  EXPECT_EQ(ItemsOf(1, 1).size(), 1u);
  EXPECT_EQ(VersionsOf(1).size(), 1u);
}

// Each write command is covered, the multi-item ones included; 1%2C1 decodes to the list 1,1,
// which names item 1 twice.
INSTANTIATE_TEST_SUITE_P(
    Writes, FailedWriteTest,
    ::testing::Values(
        TFailureCase{"AddVersion", CommandUrl("AddVersion"), "edtVersionString=2&SoftwareID=1",
                     "client://Ordwell/GetSoftwareVersion?SoftwareID=1"},
        TFailureCase{"AddItem", CommandUrl("AddItem"),
                     "edtSortDescription=x&SoftwareID=1&VersionID=1",
                     "client://Ordwell/GetSoftwareVersionItem?SoftwareID=1&amp;VersionID=1"},
        TFailureCase{"DeleteVersion", CommandUrl("DeleteVersion", "SoftwareID=1&VersionID=1"),
                     std::nullopt, "client://Ordwell/GetSoftwareVersion?SoftwareID=1"},
        TFailureCase{"DeleteItem", CommandUrl("DeleteItem", "SoftwareID=1&VersionID=1&ItemID=1"),
                     std::nullopt,
                     "client://Ordwell/GetSoftwareVersionItem?SoftwareID=1&amp;VersionID=1"},
        TFailureCase{"UpdateItemStatus",
                     CommandUrl("UpdateItemStatus", "SoftwareID=1&VersionID=1&ItemID=1&action=" +
                                                        std::to_string(iaProcessing)),
                     std::nullopt,
                     "client://Ordwell/GetSoftwareVersionItem?SoftwareID=1&amp;VersionID=1"},
        TFailureCase{"MoveItems",
                     CommandUrl("MoveItems", "SoftwareID=1&VersionID=1&ItemIDs=1&ToVersionID=1"),
                     std::nullopt,
                     "client://Ordwell/GetSoftwareVersionItem?SoftwareID=1&amp;VersionID=1"},
        TFailureCase{
            "UpdateItemsStatus",
            CommandUrl("UpdateItemsStatus", "SoftwareID=1&VersionID=1&ItemIDs=1%2C1&action=" +
                                                std::to_string(iaProcessing)),
            std::nullopt, "client://Ordwell/GetSoftwareVersionItem?SoftwareID=1&amp;VersionID=1"},
        TFailureCase{"DeleteItems", CommandUrl("DeleteItems", "SoftwareID=1&VersionID=1&ItemIDs=1"),
                     std::nullopt,
                     "client://Ordwell/GetSoftwareVersionItem?SoftwareID=1&amp;VersionID=1"}),
    [](const ::testing::TestParamInfo<TFailureCase>& Info) { return Info.param.Name; });

struct TMissingOwnerCase {
  const char* Name;
  const char* Post;
  const char* Message;
  const char* BackUrl;
};

// Software 1 with version 1, software 2 with version 2, and version 3 whose software 3 was
// deleted (its versions stay by design): adds that no page would list are refused.
class MissingOwnerTest : public SeededTest,
                         public ::testing::WithParamInterface<TMissingOwnerCase> {
 protected:
  void SetUp() override {
    SeededTest::SetUp();
    // The IDs are asserted so that the rows below can use 2 and 3 as literals.
    ASSERT_EQ(AddSoftware("Beta"), 2);
    ASSERT_EQ(AddVersion(2, "2.0", "Beta two"), 2);
    ASSERT_EQ(AddSoftware("Gone"), 3);
    ASSERT_EQ(AddVersion(3, "3.0", "Orphan"), 3);
    ASSERT_EQ(GlobalDataAccess->GetSoftwares()->DeleteSoftware(3), 0);
  }
  // Row count as the text the database returns, compared before and after the command.
  std::string Count(const char* Table) {
    return GlobalDataBase->GetTableString(std::string("SELECT COUNT(*) FROM ") + Table);
  }
};

TEST_P(MissingOwnerTest, AnswersFailurePageAndStoresNothing) {
  const std::string Versions = Count("Versions");
  const std::string Items = Count("Items");
  const std::string Command = GetParam().Name;
  // The command is the case name up to the first underscore, as AddItem from
  // AddItem_NoSuchVersion.
  const TFakeAnswer Answer = FEngine->Issue(CommandUrl(Command.substr(0, Command.find('_'))),
                                            std::string(GetParam().Post));
  EXPECT_TRUE(Answer.Handled);
  EXPECT_EQ(Answer.Body.find("Success;"), std::string::npos) << Answer.Body;
  EXPECT_NE(Answer.Body.find(std::string("<a href=\"") + GetParam().BackUrl + "\">"),
            std::string::npos)
      << Answer.Body;
  ASSERT_EQ(FShownErrors.size(), 1u);
  // The message must match the case's text exactly, not just contain it.
  EXPECT_EQ(FShownErrors[0], GetParam().Message);
  EXPECT_NE(Answer.Body.find("<p>" + HtmlEscape(FShownErrors[0]) + "</p>"), std::string::npos)
      << Answer.Body;
  EXPECT_EQ(Count("Versions"), Versions);
  EXPECT_EQ(Count("Items"), Items);
}

// The rows cover a software never added, a deleted software whose version remains, a version that
// does not exist or belongs to another software, and a body with no IDs, which are reported as -1.
INSTANTIATE_TEST_SUITE_P(
    Adds, MissingOwnerTest,
    ::testing::Values(
        TMissingOwnerCase{
            "AddVersion_NoSuchSoftware", "edtVersionString=9&SoftwareID=9",
            "There is no software with ID 9 (it may have been deleted): the version was not added.",
            "client://Ordwell/GetSoftwareVersion?SoftwareID=9"},
        TMissingOwnerCase{
            "AddVersion_DeletedSoftware", "edtVersionString=9&SoftwareID=3",
            "There is no software with ID 3 (it may have been deleted): the version was not added.",
            "client://Ordwell/GetSoftwareVersion?SoftwareID=3"},
        TMissingOwnerCase{
            "AddItem_NoSuchVersion", "edtSortDescription=x&SoftwareID=1&VersionID=9",
            "The software has no version with ID 9 (it may have been deleted): the item was not "
            "added.",
            "client://Ordwell/GetSoftwareVersionItem?SoftwareID=1&amp;VersionID=9"},
        TMissingOwnerCase{
            "AddItem_VersionOfAnotherSoftware", "edtSortDescription=x&SoftwareID=1&VersionID=2",
            "The software has no version with ID 2 (it may have been deleted): the item was not "
            "added.",
            "client://Ordwell/GetSoftwareVersionItem?SoftwareID=1&amp;VersionID=2"},
        TMissingOwnerCase{
            "AddItem_VersionOfDeletedSoftware", "edtSortDescription=x&SoftwareID=3&VersionID=3",
            "There is no software with ID 3 (it may have been deleted): the item was not added.",
            "client://Ordwell/GetSoftwareVersionItem?SoftwareID=3&amp;VersionID=3"},
        TMissingOwnerCase{
            "AddItem_WithoutIds", "edtSortDescription=x",
            "There is no software with ID -1 (it may have been deleted): the item was not added.",
            "client://Ordwell/GetSoftwareVersionItem?SoftwareID=-1&amp;VersionID=-1"}),
    [](const ::testing::TestParamInfo<TMissingOwnerCase>& Info) { return Info.param.Name; });

TEST_F(OrdwellSchemeTest, BodyLargerThanReadBufferArrivesWhole) {
  const std::int32_t Software = AddSoftware("Alpha");
  for (int I = 0; I < 50; ++I) AddVersion(Software, "v" + std::to_string(I), "name");
  const TFakeAnswer Answer = FEngine->Issue(VersionsPageUrl(Software));
  // The page must be over 100 read buffers long, so the body must cross many ReadResponse calls
  // and still arrive whole, down to its last line.
  ASSERT_GT(Answer.ResponseLength, 100 * TFakeEngine::ReadBufferSize);
  EXPECT_EQ(Answer.Body.size(), static_cast<std::size_t>(Answer.ResponseLength));
  // Over 100 read calls shows the body was not handed over in one piece.
  EXPECT_GT(Answer.ReadCalls, 100);
  EXPECT_TRUE(Answer.Body.ends_with("</html>\r\n"));
}

TEST_F(OrdwellSchemeTest, TwoRequestsInFlightHaveTwoHandlers) {
  const std::int32_t First = AddSoftware("First product");
  const std::int32_t Second = AddSoftware("Second product");
  TFakeInFlight A =
      FEngine->Start(std::make_shared<TFakeRequest>(VersionsPageUrl(First), std::nullopt));
  TFakeInFlight B =
      FEngine->Start(std::make_shared<TFakeRequest>(VersionsPageUrl(Second), std::nullopt));
  // Each request gets its own handler; reading B to the end before A shows their bodies are kept
  // apart.
  ASSERT_NE(A.Handler, B.Handler);
  FEngine->ReadAll(B);
  FEngine->ReadAll(A);
  EXPECT_NE(A.Answer.Body.find("First product"), std::string::npos);
  EXPECT_EQ(A.Answer.Body.find("Second product"), std::string::npos);
  EXPECT_NE(B.Answer.Body.find("Second product"), std::string::npos);
  EXPECT_EQ(B.Answer.Body.find("First product"), std::string::npos);

  // The handler, with its body, goes when the engine lets the request go.
  std::weak_ptr<ICefSchemeHandler> Released = A.Handler;
  A = TFakeInFlight();
  EXPECT_TRUE(Released.expired());
}

TEST_F(OrdwellSchemeTest, ReadResponseWithoutBodyLeavesCountAlone) {
  TKcOrdwellScheme Handler(&FHandle, false);
  char Buffer[4];
  std::int32_t BytesRead = 3;
  // With no answer set, a read returns true and leaves BytesRead as it was, 3.
  EXPECT_TRUE(Handler.ReadResponse(Buffer, sizeof Buffer, BytesRead));
  EXPECT_EQ(BytesRead, 3);
  Handler.SetHtmlAnswer("abcdef");
  // The six-byte answer comes out in buffer-sized pieces: "abcd", then "ef", then a read of 0
  // bytes.
  EXPECT_TRUE(Handler.ReadResponse(Buffer, 4, BytesRead));
  EXPECT_EQ(std::string(Buffer, BytesRead), "abcd");
  EXPECT_TRUE(Handler.ReadResponse(Buffer, 4, BytesRead));
  EXPECT_EQ(std::string(Buffer, BytesRead), "ef");
  EXPECT_TRUE(Handler.ReadResponse(Buffer, 4, BytesRead));
  EXPECT_EQ(BytesRead, 0);
  // The handler gives back the handle it was built with.
  EXPECT_EQ(Handler.RequestSchemeHandle(), &FHandle);
}

// The setting is refused before the desktop sees it; the error box says so and names it.
TEST_F(SeededTest, GetHelpWithARefusedAddressSaysWhy) {
  // An ftp address is stored as the help setting, so GetHelp has an address to refuse.
  TKCRegistryKeyValue::SetKeyValue("OrdwellHelpUrl", "ftp://help.invalid/", true);
  const TFakeAnswer Answer = FEngine->Issue(CommandUrl("GetHelp"), std::nullopt);
  EXPECT_TRUE(Answer.Handled);
  EXPECT_EQ(Answer.Body, "");
  // The address never reaches the window: no call is recorded.
  EXPECT_TRUE(FHandle.Calls.empty());
  ASSERT_EQ(FShownErrors.size(), 1u);
  EXPECT_NE(FShownErrors[0].find("\"ftp://help.invalid/\" is not a web or file address"),
            std::string::npos)
      << FShownErrors[0];
}

TEST_F(OrdwellSchemeTest, HelpAddressComesFromSettingOrBesideTheProgram) {
  TKCRegistryKeyValue::SetKeyValue("OrdwellHelpUrl", "", true);
  EXPECT_EQ(HelpUrl(), "file://" + ProgramDir() + "help.htm");
  // A non-empty setting is returned as it is.
  TKCRegistryKeyValue::SetKeyValue("OrdwellHelpUrl", "https://example.org/help", true);
  EXPECT_EQ(HelpUrl(), "https://example.org/help");
}

TEST(HelpUrlTest, OnlyWebAndFileAddressesOpen) {
  EXPECT_TRUE(IsOpenableHelpUrl("https://example.org/"));
  // The scheme matches in any case; only http, https and file pass, so script addresses, other
  // schemes, bare paths and the empty string do not.
  EXPECT_TRUE(IsOpenableHelpUrl("HTTP://example.org/"));
  EXPECT_TRUE(IsOpenableHelpUrl("file:///opt/ordwell/help.htm"));
  EXPECT_FALSE(IsOpenableHelpUrl("javascript:alert(1)"));
  EXPECT_FALSE(IsOpenableHelpUrl("ftp://example.org/"));
  EXPECT_FALSE(IsOpenableHelpUrl("/usr/bin/xterm"));
  EXPECT_FALSE(IsOpenableHelpUrl(""));
}

}  // namespace
