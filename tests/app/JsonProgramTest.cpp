// `ordwell --json` and `ordwell --import` run as a script would run them: exit codes, what
// goes to standard output and error, and a database left unchanged by a failed import.
#include <gtest/gtest.h>

#include "ProgramFixture.h"

namespace {

TEST_F(CommandLineProgramTest, JsonToAFileAndToStandardOutputThenImport) {
  const fs::path Target = Out / "alpha.json";
  const TRunResult Written = Run({"--json", "1", Target.string()});
  EXPECT_EQ(Written.ExitCode, 0) << Written.Err;
  EXPECT_EQ(Written.Out, "Exported software 1 as JSON to \"" + Target.string() + "\"\n");
  const TRunResult Piped = Run({"--json", "1", "-"});
  EXPECT_EQ(Piped.ExitCode, 0) << Piped.Err;
  EXPECT_EQ(Piped.Out, ReadFile(Target));
  EXPECT_EQ(Piped.Err, "");
  EXPECT_NE(Piped.Out.find("\"SortDescription\": \"Open files faster\""), std::string::npos);

  const TRunResult Imported = Run({"--import", Target.string()});
  EXPECT_EQ(Imported.ExitCode, 0) << Imported.Err;
  EXPECT_EQ(Imported.Out, "Imported 1 software (new ID 2) with 1 versions and 1 items from \"" +
                              Target.string() + "\"\n");
  const TRunResult Copy = Run({"--json", "2", "-"});
  EXPECT_NE(Copy.Out.find("\"SoftwareName\": \"Alpha Editor\""), std::string::npos);
  EXPECT_NE(Copy.Out.find("\"VersionID\": 2"), std::string::npos) << Copy.Out;
}

TEST_F(CommandLineProgramTest, FailedJsonJobsSayWhyAndChangeNothing) {
  const fs::path Damaged = Out / "damaged.json";
  WriteFile(Damaged, Run({"--json", "1", "-"}).Out.substr(0, 200));
  const fs::path Existing = Out / "old.json";
  WriteFile(Existing, "old");
  const std::string Before = ReadFile(DataBaseFile);
  const struct {
    std::vector<std::string> Args;
    std::string Message;
  } Cases[] = {
      {{"--import", Damaged.string()}, "not valid JSON"},
      {{"--import", (Out / "missing.json").string()}, "Cannot read"},
      {{"--import", Out.string()}, "is a folder"},
      {{"--json", "7", (Out / "x.json").string()}, "No software has the ID 7"},
      {{"--json", "1", Existing.string()}, "--force"},
      {{"--json", "1", DataBaseFile.string(), "--force"}, "is the database file"},
  };
  for (const auto& Case : Cases) {
    const TRunResult Result = Run(Case.Args);
    EXPECT_EQ(Result.ExitCode, 1) << Case.Args[0];
    EXPECT_EQ(Result.Out, "");
    EXPECT_NE(Result.Err.find(Case.Message), std::string::npos) << Result.Err;
  }
  EXPECT_EQ(ReadFile(DataBaseFile), Before);
  EXPECT_EQ(ReadFile(Existing), "old");
  EXPECT_FALSE(fs::exists(Out / "x.json"));
}

TEST_F(CommandLineProgramTest, BadJsonCommandLinesAreUsageErrors) {
  for (const std::vector<std::string>& Args :
       std::vector<std::vector<std::string>>{{"--json", "1"},
                                             {"--import"},
                                             {"--import", "a.json", "--force"},
                                             {"--json", "1", "a.json", "--import", "b.json"}}) {
    const TRunResult Result = Run(Args);
    EXPECT_EQ(Result.ExitCode, 2) << Args[0];
    EXPECT_NE(Result.Err.find("Usage:"), std::string::npos);
  }
  const std::string Help = Run({"--help"}).Out;
  EXPECT_NE(Help.find("--json SOFTWAREID FILE"), std::string::npos);
  EXPECT_NE(Help.find("--import FILE"), std::string::npos);
}

}  // namespace
