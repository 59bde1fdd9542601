// `ordwell --json` and `ordwell --import` run as a script would run them: exit codes, what
// goes to standard output and error, a database and its backups left unchanged by a failed
// import, and input that is no file or large, read within a limit of memory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>

#include "ProgramFixture.h"

namespace {

// AddressSanitizer maps terabytes of shadow memory: no limit of the address space lets it start.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSpaceCanBeLimited = false;
#else
constexpr bool AddressSpaceCanBeLimited = true;
#endif

// What the program maps besides the file it reads: code, libraries, SQLite's page cache.
constexpr std::uint64_t ProgramBaseline = 128u << 20;

class JsonProgramTest : public CommandLineProgramTest {
 protected:
  // Whether a dated backup has been made.
  bool AnyBackUp() const {
    return fs::exists(StoreDir / "backups") && !FilesIn(StoreDir / "backups").empty();
  }
};

TEST_F(JsonProgramTest, JsonToAFileAndToStandardOutputThenImport) {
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
  EXPECT_EQ(Imported.Out, "Imported 1 software (new ID 2) with 1 version and 1 item from \"" +
                              Target.string() + "\"\n");
  const TRunResult Copy = Run({"--json", "2", "-"});
  EXPECT_NE(Copy.Out.find("\"SoftwareName\": \"Alpha Editor\""), std::string::npos);
  EXPECT_NE(Copy.Out.find("\"VersionID\": 2"), std::string::npos) << Copy.Out;
}

TEST_F(JsonProgramTest, FailedJsonJobsSayWhyAndChangeNothing) {
  const fs::path Damaged = Out / "damaged.json";
  WriteFile(Damaged, Run({"--json", "1", "-"}).Out.substr(0, 200));
  WriteFile(Out / "empty.json", "");
  const fs::path Existing = Out / "old.json";
  WriteFile(Existing, "old");
  const std::string Before = ReadFile(DataBaseFile);
  const struct {
    std::vector<std::string> Args;
    std::string Message;
  } Cases[] = {
      {{"--import", Damaged.string()}, "not valid JSON"},
      {{"--import", (Out / "empty.json").string()}, "not valid JSON"},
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
    // The backup before an import comes once the file has been read and checked.
    EXPECT_FALSE(AnyBackUp()) << Case.Args[1];
  }
  EXPECT_EQ(ReadFile(DataBaseFile), Before);
  EXPECT_EQ(ReadFile(Existing), "old");
  EXPECT_FALSE(fs::exists(Out / "x.json"));
}

TEST_F(JsonProgramTest, BadJsonCommandLinesAreUsageErrors) {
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

// A device, a FIFO nobody writes to and endless zeros on standard input: each refused at
// once with its reason, under a limit that a program reading them whole would hit.
TEST_F(JsonProgramTest, WhatIsNoFileIsRefusedAtOnce) {
  const fs::path Fifo = Out / "pipe.json";
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  const fs::path Good = Out / "alpha.json";
  WriteFile(Good, "\xEF\xBB\xBF" + Run({"--json", "1", "-"}).Out);
  const std::string Before = ReadFile(DataBaseFile);
  const struct {
    std::string FileName;
    fs::path StdIn;
    std::string Message;
  } Cases[] = {
      {"/dev/zero", {}, "\"/dev/zero\" is not a regular file"},
      {Fifo.string(), {}, "pipe.json\" is not a regular file"},
      {"-", "/dev/zero", "not valid JSON: line 1, column 1: a NUL byte"},
  };
  TChildSetup Setup;
  Setup.AddressSpace = AddressSpaceCanBeLimited ? ProgramBaseline : 0;
  for (const auto& Case : Cases) {
    Setup.StdIn = Case.StdIn;
    const TRunResult Result = Run({"--import", Case.FileName}, Setup, 20s);
    EXPECT_EQ(Result.ExitCode, 1) << Case.FileName << ": " << Result.Err;
    EXPECT_NE(Result.Err.find(Case.Message), std::string::npos) << Result.Err;
    EXPECT_FALSE(AnyBackUp()) << Case.FileName;
  }
  EXPECT_EQ(ReadFile(DataBaseFile), Before);
  // Standard input as a file, with a byte order mark, imports.
  Setup.StdIn = Good;
  const TRunResult Piped = Run({"--import", "-"}, Setup, 60s);
  EXPECT_EQ(Piped.ExitCode, 0) << Piped.Err;
  EXPECT_EQ(Piped.Out, "Imported 1 software (new ID 2) with 1 version and 1 item from \"-\"\n");
}

// Files of about 20 MB under a limit of four times their size besides the program itself:
// an array of small values, an object of a million members and a product with a hundred
// thousand items. The first two are refused for what they are, the last imported.
TEST_F(JsonProgramTest, LargeFilesAreReadWithinFourTimesTheirSize) {
  if (!AddressSpaceCanBeLimited) GTEST_SKIP() << "the sanitizers map more than any limit";
  constexpr std::size_t Size = 20u << 20;
  std::string Values = "{\"format\": 1, \"products\": [0";
  while (Values.size() < Size) Values += ",0";
  Values += "]}";
  std::string Members = "{\"format\": 1, \"products\": []";
  for (int M = 0; Members.size() < Size; ++M) Members += ",\"m" + std::to_string(M) + "\":0";
  Members += "}";
  std::string Items =
      "{\"format\": 1, \"products\": [{\"ID\": 1, \"SoftwareName\": \"Big\", \"CreatedTime\": 0,"
      " \"Status\": 0, \"Notes\": \"\", \"versions\": [{\"ID\": 1, \"SoftwareID\": 1,"
      " \"VersionNumber\": 1, \"VersionString\": \"1.0\", \"VersionName\": \"\", \"Status\": 0,"
      " \"StartTime\": 0, \"EndTime\": 0, \"items\": [";
  int ItemCount = 0;
  for (; Items.size() < Size; ++ItemCount) {
    Items += std::string(ItemCount == 0 ? "" : ",") + "{\"ID\": " + std::to_string(ItemCount + 1) +
             ", \"SoftwareID\": 1, \"VersionID\": 1, \"SortDescription\": \"item " +
             std::to_string(ItemCount) +
             "\", \"Notes\": \"a note\\nof two lines\", \"ItemType\": 1, \"Status\": 0,"
             " \"CreatedTime\": 46000.5, \"CreatedTimeText\": null}";
  }
  Items += "]}]}]}";
  const struct {
    std::string Name;
    const std::string& Text;
    std::string Message;
  } Cases[] = {
      {"values.json", Values, "products[0]: an object expected"},
      {"members.json", Members, "The file: unknown member \"m0\""},
      {"items.json", Items,
       "Imported 1 software (new ID 2) with 1 version and " + std::to_string(ItemCount) + " items"},
  };
  for (const auto& Case : Cases) {
    WriteFile(Out / Case.Name, Case.Text);
    TChildSetup Setup;
    Setup.AddressSpace = ProgramBaseline + 4 * Case.Text.size();
    const TRunResult Result = Run({"--import", (Out / Case.Name).string()}, Setup, 120s);
    EXPECT_NE((Result.Err + Result.Out).find(Case.Message), std::string::npos)
        << Case.Name << ": " << Result.ExitCode << " " << Result.Err;
  }
  EXPECT_EQ(CountRows(DataBaseFile, "Items"), 1 + ItemCount);
}

}  // namespace
