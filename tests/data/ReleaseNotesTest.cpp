/*
 * Checks the Markdown changelog built from one product's versions and items: which versions and
 * items appear, their order, the backslash escaping of typed text, and notes as indented
 * paragraphs. SoftwareReleaseNotes returns the text, and its second argument chooses whether notes
 * are written. ExportReleaseNotes writes the same text to a file, but only after the target
 * checks. One test runs the exported file through the cmark command-line tool and reads the
 * headings and paragraphs back from its HTML, so cmark must be on the path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/files/TransferTarget.h"
#include "data/formats/ReleaseNotes.h"

namespace {

// A repository fixture with a data access layer on top. TearDown drops the data access before the
// base class tears down, the reverse of SetUp.
class TReleaseNotesTest : public TRepositoryTest {
 protected:
  void SetUp() override {
    TRepositoryTest::SetUp();
    GlobalDataAccess = std::make_shared<TKCDataAccess>();
  }
  void TearDown() override {
    GlobalDataAccess.reset();
    TRepositoryTest::TearDown();
  }

  // Inserts a version of SoftwareID and returns its ID, read back as the largest ID in versions.
  // This holds because the fixture inserts one row at a time.
  std::int32_t AddVersion(std::int32_t SoftwareID, const std::string& VersionString,
                          TKTStatus Status, TDateTime EndTime) {
    TKTVersion Version = MakeVersion(VersionString);
    Version.Status = Status;
    Version.EndTime = EndTime;
    EXPECT_EQ(Versions().InsertVersion(SoftwareID, Version), 0);
    return static_cast<std::int32_t>(QueryInt("SELECT max(ID) FROM versions"));
  }
  // Always inserts under product 1, the only product that gets items through this helper.
  void AddItem(std::int32_t VersionID, const std::string& Description, TKTItemType ItemType,
               TKTStatus Status, const std::string& Notes = "") {
    TKTItem Item = MakeItem(Description, ItemType, Status);
    Item.Notes = Notes;
    EXPECT_EQ(Items().InsertItem(1, VersionID, Item), 0);
  }

  // Finished and unfinished versions, items of every type and status, and another product's
  // finished work that must not show.
  void AddFixture() {
    AddProducts(2);
    // Version 1.0 mixes finished items with a waiting need and a processing bug, and both of those
    // must be left out. The finished bug is listed under Fixed next to the fixed entry, and its
    // leading "1." must not turn into a list number.
    const std::int32_t Old = AddVersion(1, "1.0", stFinished, 45000.75);
    AddItem(Old, "Fixed entry one", itFixed, stFinished);
    AddItem(Old, "Need one", itNeed, stFinished, "Why it was needed");
    AddItem(Old, "Need still waiting", itNeed, stWaiting);
    AddItem(Old, "Bug in work", itBug, stProcessing);
    AddItem(Old, "1. Bug one", itBug, stFinished);
    // This need's text and notes hold every Markdown-active character the escaping covers.
    const std::int32_t Later = AddVersion(1, "2.0", stFinished, 45010.25);
    AddItem(Later, "Stars *bold* _under_ # hash <b>tag</b> `code` [link](x) & 1 \\ 2", itNeed,
            stFinished, "  First line\n- not a list\n\n1. not numbered\n***");
    AddVersion(1, "2.0.1", stFinished, 45010.25);  // same day, later ID: listed first
    // Version 3.0 is processing and 3.1 is waiting, so both are unreleased. Their finished items
    // merge into one Unreleased section, and their unfinished items stay out.
    const std::int32_t Current = AddVersion(1, "3.0", stProcessing, 45020.0);
    AddItem(Current, "Fixed before release", itFixed, stFinished);
    AddItem(Current, "Need not done", itNeed, stProcessing);
    const std::int32_t Next = AddVersion(1, "3.1", stWaiting, 0.0);
    AddItem(Next, "Need done early", itNeed, stFinished);
    // Product 2's finished need is inserted directly and must not reach product 1's notes.
    TKTVersion Other = MakeVersion("9.9");
    Versions().InsertVersion(2, Other);
    Items().InsertItem(2, static_cast<std::int32_t>(QueryInt("SELECT max(ID) FROM versions")),
                       MakeItem("Other product's need", itNeed, stFinished));
  }
};

// The expected result of SoftwareReleaseNotes(1, false). Needs go under Added, and fixed entries
// and bugs go under Fixed. 2.0.1 keeps its heading though it has no items. Notes, product 2 and
// all unfinished work are absent.
const char* const ExpectedNotes = R"(# Changelog

All notable changes to Product 1 are listed here, in the form of Keep a Changelog 1.1.0.

## [Unreleased]

### Added

- Need done early

### Fixed

- Fixed before release

## [2.0.1] - 2023-03-25

## [2.0] - 2023-03-25

### Added

- Stars \*bold\* \_under\_ \# hash \<b\>tag\</b\> \`code\` \[link\](x) \& 1 \\ 2

## [1.0] - 2023-03-15

### Added

- Need one

### Fixed

- Fixed entry one
- 1\. Bug one
)";

TEST_F(TReleaseNotesTest, ListsFinishedWorkNewestFirstWithUnreleasedOnTop) {
  AddFixture();
  EXPECT_EQ(SoftwareReleaseNotes(1, false), ExpectedNotes);
}

TEST_F(TReleaseNotesTest, NotesAreIndentedParagraphsUnderTheirItem) {
  AddFixture();
  // With notes on, each line of a note is indented two spaces under its item, and the first line's
  // leading spaces are dropped. A blank line stays as a paragraph break. Line starts such as "-",
  // "1." and "***" are escaped so they stay text.
  const std::string Notes = SoftwareReleaseNotes(1, true);
  EXPECT_NE(Notes.find("- Stars \\*bold\\* \\_under\\_ \\# hash \\<b\\>tag\\</b\\> \\`code\\` "
                       "\\[link\\](x) \\& 1 \\\\ 2\n\n"
                       "  First line\n  \\- not a list\n\n  1\\. not numbered\n  \\*\\*\\*\n\n"),
            std::string::npos)
      << Notes;
  EXPECT_NE(Notes.find("- Need one\n\n  Why it was needed\n\n"), std::string::npos) << Notes;
  // Items without notes keep their single line.
  EXPECT_NE(Notes.find("- Fixed entry one\n- 1\\. Bug one\n"), std::string::npos) << Notes;
}

// The text cmark makes of Markdown, as HTML.
std::string CmarkHtml(const std::filesystem::path& File) {
  // The path is put in single quotes for the shell that popen runs. The pclose deleter closes the
  // pipe and waits for cmark on every return.
  const std::string Command = "cmark --to html '" + File.string() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> Pipe(::popen(Command.c_str(), "r"), ::pclose);
  EXPECT_TRUE(Pipe) << Command;
  // The failed popen has already been reported, so the caller gets an empty text and its own
  // checks fail.
  if (!Pipe) return std::string();
  std::string Html;
  char Buffer[4096];
  // Reads in 4096-byte blocks until fread returns 0, which happens at the end of the output or on
  // a read error.
  for (std::size_t Read; (Read = std::fread(Buffer, 1, sizeof Buffer, Pipe.get())) > 0;)
    Html.append(Buffer, Read);
  return Html;
}

// A Markdown reader finds the headings the form asks for, and the stored text as typed.
TEST_F(TReleaseNotesTest, ParsesBackToTheHeadingsAndTheTypedText) {
  AddFixture();
  const std::filesystem::path File = FTemp.Path() / "CHANGELOG.md";
  // Replacing is off because the file is new, and notes are on, so the HTML carries the note
  // paragraphs checked below.
  ExportReleaseNotes(1, File.string(), false, true);
  const std::string Html = CmarkHtml(File);

  std::vector<std::string> Headings;
  // The back-reference \1 makes the closing tag match the opening level. A heading that contains a
  // tag does not match, so inline markup in a heading would drop it from the list.
  const std::regex Heading("<h([1-3])>([^<]*)</h\\1>");
  for (std::sregex_iterator It(Html.begin(), Html.end(), Heading), End; It != End; ++It)
    Headings.push_back((*It)[1].str() + " " + (*It)[2].str());
  const std::vector<std::string> Expected = {
      "1 Changelog", "2 [Unreleased]",         "3 Added",
      "3 Fixed",     "2 [2.0.1] - 2023-03-25", "2 [2.0] - 2023-03-25",
      "3 Added",     "2 [1.0] - 2023-03-15",   "3 Added",
      "3 Fixed"};
  EXPECT_EQ(Headings, Expected) << Html;
  // cmark turns the backslash escapes back into the typed characters and writes <, > and & as
  // entities, so this text shows the item came through as typed.
  EXPECT_NE(Html.find("Stars *bold* _under_ # hash &lt;b&gt;tag&lt;/b&gt; `code` [link](x) "
                      "&amp; 1 \\ 2"),
            std::string::npos)
      << Html;
  // The note's first two lines join into one paragraph, and the blank line starts a second one; no
  // list or thematic break is made.
  EXPECT_NE(Html.find("<p>First line\n- not a list</p>\n<p>1. not numbered\n***</p>"),
            std::string::npos)
      << Html;
  // None of these may appear: emphasis, strong, code, link, raw HTML, thematic break or ordered
  // list.
  for (const char* Markup : {"<em>", "<strong>", "<code>", "<a ", "<b>", "<hr", "<ol"})
    EXPECT_EQ(Html.find(Markup), std::string::npos) << Markup << "\n" << Html;
}

TEST_F(TReleaseNotesTest, NothingFinishedGivesTheHeaderAndReleasedVersionsOnly) {
  // Version 2.0 is open but has only a waiting item, so no Unreleased section appears. The
  // released 1.0 keeps its heading with no sections, and the text ends in a single newline.
  AddProducts(1);
  AddVersion(1, "1.0", stFinished, 45000.0);
  const std::int32_t Open = AddVersion(1, "2.0", stWaiting, 0.0);
  AddItem(Open, "Waiting need", itNeed, stWaiting);
  EXPECT_EQ(SoftwareReleaseNotes(1, true),
            "# Changelog\n\nAll notable changes to Product 1 are listed here, in the form of "
            "Keep a Changelog 1.1.0.\n\n## [1.0] - 2023-03-15\n");
}

// The file goes through the report's target checks: the database file and an existing file
// are refused (the latter unless replacing is allowed), and a refused target keeps its bytes.
TEST_F(TReleaseNotesTest, ExportRefusesWhatTheReportExportRefuses) {
  AddFixture();
  const std::filesystem::path Existing = FTemp.Path() / "old.md";
  WriteFile(Existing, "old");
  EXPECT_THROW(ExportReleaseNotes(1, Existing.string(), false, false), EKTargetExists);
  EXPECT_EQ(ReadFile(Existing), "old");
  EXPECT_THROW(ExportReleaseNotes(1, GetDataBaseFileName(), true, false), EKFileTransfer);
  // A file in a folder that does not exist is refused even with replacing on, and the folder is
  // not made.
  EXPECT_THROW(ExportReleaseNotes(1, (FTemp.Path() / "no" / "x.md").string(), true, false),
               EKFileTransfer);
  // With replacing allowed and notes off, the file gets exactly the text that
  // SoftwareReleaseNotes(1, false) returns.
  ExportReleaseNotes(1, Existing.string(), true, false);
  EXPECT_EQ(ReadFile(Existing), ExpectedNotes);
}

}  // namespace
