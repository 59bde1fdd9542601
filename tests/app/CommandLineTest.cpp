// Reading the command line (the commands themselves run in ProgramTest).
#include <gtest/gtest.h>

#include <vector>

#include "app/CommandLine.h"

namespace {

TKTOptions Parse(std::vector<const char*> Args) {
  // Prepends the program name as argv[0], so each case lists only the words after it; Args is a
  // copy, so the caller's list stays as it was.
  Args.insert(Args.begin(), "ordwell");
  return ParseCommandLine(static_cast<int>(Args.size()), Args.data());
}

// Each command word is parsed into its own TKTCommand value, and a command with no word after it
// runs the window.
TEST(CommandLineTest, ReadsEachCommandWithItsArguments) {
  EXPECT_EQ(Parse({}).Command, TKTCommand::ckRun);
  EXPECT_EQ(Parse({"--help"}).Command, TKTCommand::ckHelp);
  EXPECT_EQ(Parse({"--version"}).Command, TKTCommand::ckVersion);
  EXPECT_EQ(Parse({"--choose-folder"}).Command, TKTCommand::ckChooseFolder);
  EXPECT_EQ(Parse({"--check-install"}).Command, TKTCommand::ckCheckInstall);

  const TKTOptions BackUp = Parse({"--backup", "my file.obk"});
  EXPECT_EQ(BackUp.Command, TKTCommand::ckBackUp);
  EXPECT_EQ(BackUp.FileName, "my file.obk");
  EXPECT_FALSE(BackUp.Force);

  // --force may come before the command: the Changelog case below also puts --notes and --force
  // after FILE, so options are not tied to a position.
  const TKTOptions Export = Parse({"--force", "--export", "12", "out.html"});
  EXPECT_EQ(Export.Command, TKTCommand::ckExport);
  EXPECT_EQ(Export.SoftwareID, "12");
  EXPECT_EQ(Export.FileName, "out.html");
  EXPECT_TRUE(Export.Force);

  const TKTOptions Changelog = Parse({"--changelog", "3", "-", "--notes", "--force"});
  EXPECT_EQ(Changelog.Command, TKTCommand::ckChangelog);
  EXPECT_EQ(Changelog.SoftwareID, "3");
  EXPECT_EQ(Changelog.FileName, "-");
  EXPECT_TRUE(Changelog.Notes);
  EXPECT_TRUE(Changelog.Force);

  // A file whose name begins like an option, written so that it is no option.
  EXPECT_EQ(Parse({"--json", "1", "./--notes"}).FileName, "./--notes");
  // A lone "-" is accepted as FILE by --json, --import and --changelog, while --backup and
  // --restore refuse it in the list below.
  EXPECT_EQ(Parse({"--json", "1", "-"}).FileName, "-");
  EXPECT_EQ(Parse({"--import", "-"}).FileName, "-");
}

TEST(CommandLineTest, RefusesWhatItCannotUnderstand) {
  // Each entry is one command line that must raise EKUsageError: an unknown word, a missing or
  // extra argument, two commands at once, or an option that does not belong to the command given.
  const std::vector<std::vector<const char*>> Bad{{"--frobnicate"},
                                                  {"stray"},
                                                  {"--backup"},
                                                  {"--export", "1"},
                                                  {"--force"},
                                                  {"--help", "--version"},
                                                  {"--backup", "a", "--export", "1", "b"},
                                                  {"--backup", "a", "extra"},
                                                  {"--choose-folder", "--backup", "a"},
                                                  {"--choose-folder", "--force"},
                                                  {"--choose-folder", "/some/folder"},
                                                  {"--changelog", "1"},
                                                  {"--export", "1", "b", "--changelog", "1", "c"},
                                                  {"--backup", "a", "--notes"},
                                                  {"--check-install", "--force"},
                                                  {"--check-install", "--version"},
                                                  // An option word where a FILE goes, and
                                                  // standard output where there is none.
                                                  {"--changelog", "1", "--notes"},
                                                  {"--json", "1", "--force"},
                                                  {"--export", "1", "-x"},
                                                  {"--import", "--force"},
                                                  {"--backup", "-"},
                                                  {"--restore", "-"}};
  for (const auto& Args : Bad) {
    // Args.front() names the failing case in the message; several cases share a first word, so it
    // narrows the search but does not pin the case down.
    EXPECT_THROW(Parse(Args), EKUsageError) << Args.front();
  }
}

TEST(CommandLineTest, SoftwareIDIsAPlainDecimalNumber) {
  // The accepted range runs from 0 to 2147483647, the largest signed 32-bit value; one more is
  // refused below.
  EXPECT_EQ(ParseSoftwareID("0"), 0);
  EXPECT_EQ(ParseSoftwareID("2147483647"), 2147483647);
  // Signs, surrounding spaces, hexadecimal, fractions and empty text are all refused, so only bare
  // decimal digits within range pass.
  for (const char* Bad : {"", "-1", "+1", " 1", "1 ", "0x10", "abc", "2147483648", "1.5"}) {
    EXPECT_THROW(ParseSoftwareID(Bad), std::invalid_argument) << '"' << Bad << '"';
  }
}

}  // namespace
