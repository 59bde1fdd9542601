// The built program run from the command line as a script would run it: backup, export, help
// and usage errors, without any display (no GTK is needed for these).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>

#include "ProgramFixture.h"
#include "data/records/DataType.h"
#include "data/records/ReportHtml.h"
#include "support/ForeignWrite.h"

namespace {

int LineCount(const std::string& Text) {
  return static_cast<int>(std::count(Text.begin(), Text.end(), '\n'));
}

TEST_F(CommandLineProgramTest, BackUpCopiesTheDataBaseByteForByte) {
  const fs::path Target = Out / "Ordwell backup.obk";
  const TRunResult Result = Run({"--backup", Target.string()});
  EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(LineCount(Result.Out), 1);
  EXPECT_NE(Result.Out.find(Target.string()), std::string::npos) << Result.Out;
  EXPECT_EQ(ReadFile(Target), ReadFile(DataBaseFile));
}

TEST_F(CommandLineProgramTest, ExportWritesTheReportOfOneSoftware) {
  const fs::path Target = Out / "report.html";
  const TRunResult Result = Run({"--export", "1", Target.string()});
  EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(LineCount(Result.Out), 1);
  EXPECT_NE(Result.Out.find(Target.string()), std::string::npos) << Result.Out;
  const std::string Report = ReadFile(Target);
  EXPECT_NE(Report.find("Alpha Editor"), std::string::npos);
  EXPECT_NE(Report.find("Open files faster"), std::string::npos);
}

// A file gets the Markdown and stdout the one line; with "-" stdout holds only the Markdown
// and the line goes to stderr.
TEST_F(CommandLineProgramTest, ChangelogWritesTheReleaseNotesToAFileOrStandardOutput) {
  TSQLiteDatabase(DataBaseFile.string()).ExecSQL("UPDATE Items SET Status=2, Notes='Why *so*'");
  const std::string Expected =
      "# Changelog\n\nAll notable changes to Alpha Editor are listed here, in the form of Keep a "
      "Changelog 1.1.0.\n\n## [Unreleased]\n\n### Added\n\n- Open files faster\n";
  const fs::path Target = Out / "CHANGELOG.md";
  const TRunResult Written = Run({"--changelog", "1", Target.string()});
  EXPECT_EQ(Written.ExitCode, 0) << Written.Err;
  EXPECT_EQ(LineCount(Written.Out), 1);
  EXPECT_NE(Written.Out.find(Target.string()), std::string::npos) << Written.Out;
  EXPECT_EQ(ReadFile(Target), Expected);

  const TRunResult Refused = Run({"--changelog", "1", Target.string(), "--notes"});
  EXPECT_EQ(Refused.ExitCode, 1);
  EXPECT_NE(Refused.Err.find("--force"), std::string::npos) << Refused.Err;
  EXPECT_EQ(Run({"--changelog", "1", Target.string(), "--notes", "--force"}).ExitCode, 0);
  EXPECT_EQ(ReadFile(Target), Expected + "\n  Why \\*so\\*\n\n");

  const TRunResult Printed = Run({"--changelog", "1", "-"});
  EXPECT_EQ(Printed.ExitCode, 0) << Printed.Err;
  EXPECT_EQ(Printed.Out, Expected);
  EXPECT_EQ(LineCount(Printed.Err), 1) << Printed.Err;
  EXPECT_FALSE(fs::exists("-"));

  const TRunResult Missing = Run({"--changelog", "7", "-"});
  EXPECT_EQ(Missing.ExitCode, 1);
  EXPECT_EQ(Missing.Out, "");
  EXPECT_NE(Missing.Err.find("No software has the ID 7"), std::string::npos) << Missing.Err;
}

TEST_F(CommandLineProgramTest, ExistingTargetIsReplacedOnlyWithForce) {
  const fs::path BackUp = Out / "old.obk";
  const fs::path Report = Out / "old.html";
  WriteFile(BackUp, "yesterday's backup");
  WriteFile(Report, "yesterday's report");

  const TRunResult Refused = Run({"--backup", BackUp.string()});
  EXPECT_EQ(Refused.ExitCode, 1);
  EXPECT_NE(Refused.Err.find("already exists"), std::string::npos) << Refused.Err;
  EXPECT_NE(Refused.Err.find("--force"), std::string::npos) << Refused.Err;
  EXPECT_EQ(Refused.Out, "");
  EXPECT_EQ(Run({"--export", "1", Report.string()}).ExitCode, 1);
  EXPECT_EQ(ReadFile(BackUp), "yesterday's backup");
  EXPECT_EQ(ReadFile(Report), "yesterday's report");

  EXPECT_EQ(Run({"--backup", BackUp.string(), "--force"}).ExitCode, 0);
  EXPECT_EQ(Run({"--force", "--export", "1", Report.string()}).ExitCode, 0);
  EXPECT_EQ(ReadFile(BackUp), ReadFile(DataBaseFile));
  EXPECT_NE(ReadFile(Report).find("Alpha Editor"), std::string::npos);
}

TEST_F(CommandLineProgramTest, NoSpellingOfTheDataBasePathIsWrittenOver) {
  fs::create_symlink(DataBaseFile, Out / "link.db");
  fs::create_directory_symlink(StoreDir, Out / "store link");
  fs::create_hard_link(DataBaseFile, Out / "hard.db");
  struct TCase {
    const char* Name;
    fs::path WorkDir;
    std::string Path;
  };
  const std::vector<TCase> Cases{
      {"plain name in its folder", StoreDir, "ordwell.db"},
      {"dot slash", StoreDir, "./ordwell.db"},
      {"relative from another folder", Out, "../store/ordwell.db"},
      {"dot dot", {}, (StoreDir / ".." / "store" / "ordwell.db").string()},
      {"symbolic link to the file", {}, (Out / "link.db").string()},
      {"through a linked folder", {}, (Out / "store link" / "ordwell.db").string()},
      {"hard link", {}, (Out / "hard.db").string()}};
  const std::string Before = ReadFile(DataBaseFile);
  for (const TCase& Case : Cases) {
    for (std::vector<std::string> Args :
         {std::vector<std::string>{"--export", "1"}, std::vector<std::string>{"--backup"},
          std::vector<std::string>{"--changelog", "1"}}) {
      const std::string What = std::string(Case.Name) + ", " + Args.front();
      Args.insert(Args.end(), {Case.Path, "--force"});
      const TRunResult Result = Run(Args, Case.WorkDir);
      EXPECT_EQ(Result.ExitCode, 1) << What;
      EXPECT_NE(Result.Err.find("is the database file"), std::string::npos) << What << Result.Err;
      EXPECT_EQ(Result.Out, "") << What;
      EXPECT_EQ(ReadFile(DataBaseFile), Before) << What;
      // The next case starts from the real database again.
      if (ReadFile(DataBaseFile) != Before) WriteFile(DataBaseFile, Before);
    }
  }
  EXPECT_EQ(TableNames(DataBaseFile).size(), 5u);
}

TEST_F(CommandLineProgramTest, TargetNamesOfTheLongestLengthsWork) {
  for (const std::size_t Length : {250u, 255u}) {
    const fs::path BackUp = Out / (std::string(Length - 4, 'b') + ".obk");
    const fs::path Report = Out / (std::string(Length - 5, 'r') + ".html");
    const TRunResult Backed = Run({"--backup", BackUp.string()});
    EXPECT_EQ(Backed.ExitCode, 0) << Length << Backed.Err;
    EXPECT_EQ(ReadFile(BackUp), ReadFile(DataBaseFile)) << Length;
    const TRunResult Exported = Run({"--export", "1", Report.string()});
    EXPECT_EQ(Exported.ExitCode, 0) << Length << Exported.Err;
    EXPECT_NE(ReadFile(Report).find("Alpha Editor"), std::string::npos) << Length;
    fs::remove(BackUp);
    fs::remove(Report);
    EXPECT_TRUE(fs::is_empty(Out)) << "temporary files left behind";
  }
}

// The report's time, formatted in the test process under the locale Name.
std::string ReportTimeIn(const char* Name, TDateTime Time) {
  const std::string Saved = std::setlocale(LC_TIME, nullptr);
  std::setlocale(LC_TIME, Name);
  std::string Text = FormatReportTime(Time);
  std::setlocale(LC_TIME, Saved.c_str());
  return Text;
}

// An installed locale whose report times differ from the C locale's; "" when there is none.
// Names from `locale -a`, and a few common ones that LOCPATH may provide.
std::string LocaleWithItsOwnTimes() {
  std::vector<std::string> Names{"en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};
  std::unique_ptr<FILE, decltype(&pclose)> List(popen("locale -a 2>/dev/null", "r"), pclose);
  char Line[256];
  while (List && std::fgets(Line, sizeof Line, List.get())) {
    std::string Name(Line);
    Name.erase(Name.find_last_not_of("\n") + 1);
    Names.push_back(Name);
  }
  const TDateTime Sample = 46000.75;
  // A locale that is not installed leaves the C formats in force.
  for (const std::string& Name : Names) {
    if (ReportTimeIn(Name.c_str(), Sample) != ReportTimeIn("C", Sample)) return Name;
  }
  return "";
}

TEST_F(CommandLineProgramTest, ReportTimeFollowsTheUsersLocale) {
  const std::string Locale = LocaleWithItsOwnTimes();
  if (Locale.empty())
    GTEST_SKIP() << "no installed locale formats times differently from the C locale "
                    "(install en_US.UTF-8, or set LOCPATH to a folder that has it)";
  const fs::path Target = Out / "report.html";
  const TDateTime Before = OleDateNow();
  const TRunResult Result =
      Run({"--export", "1", Target.string()}, {}, {{"LC_ALL", Locale}, {"LANG", Locale}});
  const TDateTime After = OleDateNow();
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  const std::string Report = ReadFile(Target);
  const std::string Lead = "Generated by Ordwell at time: ";
  const std::size_t Start = Report.rfind(Lead);
  ASSERT_NE(Start, std::string::npos);
  const std::size_t End = Report.find("</div>", Start);
  const std::string Time = Report.substr(Start + Lead.size(), End - Start - Lead.size());
  EXPECT_TRUE(Time == ReportTimeIn(Locale.c_str(), Before) ||
              Time == ReportTimeIn(Locale.c_str(), After))
      << Locale << ": " << Time << " (C locale: " << ReportTimeIn("C", After) << ")";
}

TEST_F(CommandLineProgramTest, BadSoftwareIDWritesNothing) {
  for (const char* ID : {"abc", "-1", "42"}) {
    const fs::path Target = Out / "none.html";
    const TRunResult Result = Run({"--export", ID, Target.string()});
    EXPECT_EQ(Result.ExitCode, 1) << ID;
    EXPECT_NE(Result.Err.find(ID), std::string::npos) << Result.Err;
    EXPECT_FALSE(fs::exists(Target)) << ID;
  }
}

TEST_F(CommandLineProgramTest, MissingDataBaseIsAnErrorAndNothingIsCreated) {
  fs::remove(DataBaseFile);
  const TRunResult Result = Run({"--backup", (Out / "b.obk").string()});
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_NE(Result.Err.find("does not exist"), std::string::npos) << Result.Err;
  EXPECT_FALSE(fs::exists(DataBaseFile));

  fs::remove_all(StoreDir);
  EXPECT_EQ(Run({"--export", "1", (Out / "r.html").string()}).ExitCode, 1);
  EXPECT_FALSE(fs::exists(StoreDir));
  EXPECT_FALSE(fs::exists(Out / "b.obk"));
  EXPECT_FALSE(fs::exists(Out / "r.html"));
}

TEST_F(CommandLineProgramTest, NoStoredFolderIsAnErrorNotADialog) {
  fs::remove_all(ConfigHome);
  const TRunResult Result = Run({"--backup", (Out / "b.obk").string()});
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_NE(Result.Err.find("No database folder is stored"), std::string::npos) << Result.Err;
}

TEST_F(CommandLineProgramTest, RelativeStoredFolderIsRefused) {
  // Relative to whichever folder the command runs in: it would not be the window's database.
  WriteSettings(ConfigHome, "True", "store");
  const TRunResult Result = Run({"--backup", (Out / "b.obk").string()});
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_NE(Result.Err.find("\"store\" cannot be used: it is not absolute"), std::string::npos)
      << Result.Err;
  EXPECT_NE(Result.Err.find("ordwell --choose-folder"), std::string::npos) << Result.Err;
  EXPECT_FALSE(fs::exists(Out / "b.obk"));
}

TEST_F(CommandLineProgramTest, HelpVersionAndUsageErrors) {
  const TRunResult Help = Run({"--help"});
  EXPECT_EQ(Help.ExitCode, 0);
  EXPECT_EQ(Help.Out.rfind("Usage: ordwell", 0), 0u) << Help.Out;
  EXPECT_NE(Help.Out.find("--export SOFTWAREID FILE"), std::string::npos);
  EXPECT_NE(Help.Out.find("--choose-folder"), std::string::npos);
  EXPECT_NE(Help.Out.find("--changelog SOFTWAREID FILE"), std::string::npos);
  EXPECT_NE(Help.Out.find("--database URI"), std::string::npos);

  const TRunResult Version = Run({"--version"});
  EXPECT_EQ(Version.ExitCode, 0);
  // The first line stays what scripts read; the licence notice follows it.
  EXPECT_EQ(Version.Out.substr(0, Version.Out.find('\n') + 1),
            std::string("Ordwell ") + ORDWELL_VERSION + "\n");
  EXPECT_NE(Version.Out.find("\nLicense GPLv3+: GNU GPL version 3 or later"), std::string::npos)
      << Version.Out;

  for (const std::vector<std::string>& Bad : {std::vector<std::string>{"--nonsense"},
                                              {"--backup"},
                                              {"--export", "1"},
                                              {"--force"},
                                              {"--changelog", "1"},
                                              {"--notes"},
                                              {"--export", "1", "r.html", "--notes"},
                                              // An option word where the FILE goes.
                                              {"--changelog", "1", "--notes"},
                                              {"--json", "1", "--force"}}) {
    const TRunResult Result = Run(Bad, Out);
    EXPECT_EQ(Result.ExitCode, 2) << Bad.front();
    EXPECT_NE(Result.Err.find("Usage: ordwell"), std::string::npos) << Result.Err;
    EXPECT_EQ(Result.Out, "");
  }
  EXPECT_EQ(FilesIn(Out), std::vector<std::string>{});
}

// --database goes with every job and the window: a bad address is a usage error before
// anything is opened; a server address (given or stored) is tried instead of the file, and
// the file stays as it was.
TEST_F(CommandLineProgramTest, TheDataBaseOptionIsCheckedAndTriedBeforeTheFile) {
  const std::string Before = ReadFile(DataBaseFile);
  WriteFile(Out / "in.json", "{}");
  const std::vector<std::vector<std::string>> Jobs = {{"--backup", (Out / "b.obk").string()},
                                                      {"--export", "1", (Out / "r.html").string()},
                                                      {"--json", "1", (Out / "j.json").string()},
                                                      {"--changelog", "1", (Out / "c.md").string()},
                                                      {"--import", (Out / "in.json").string()},
                                                      {"--restore", (Out / "in.json").string()},
                                                      {"--search", "files"}};
  for (const auto& Job : Jobs) {
    for (const char* Bad : {"", "mysql://h/db", "service=", "postgresql://h/d b"}) {
      std::vector<std::string> Args = Job;
      Args.insert(Args.begin(), {"--database", Bad});
      const TRunResult Result = Run(Args);
      EXPECT_EQ(Result.ExitCode, 2) << Job[0] << " " << Bad;
      EXPECT_EQ(Result.Err.rfind("ordwell: --database: ", 0), 0u) << Result.Err;
    }
    std::vector<std::string> Args = Job;
    // No server listens on port 1 of this machine: refused at once.
    Args.insert(Args.end(), {"--database", "postgresql://ann:hunter2@127.0.0.1:1/team"});
    const TRunResult Server = Run(Args);
    EXPECT_EQ(Server.ExitCode, 1) << Job[0];
    EXPECT_EQ(Server.Err.rfind("ordwell: Ordwell could not connect to the database "
                               "postgresql://ann@127.0.0.1:1/team: ",
                               0),
              0u)
        << Server.Err;
    EXPECT_EQ(Server.Err.find("hunter2"), std::string::npos) << Server.Err;
    EXPECT_EQ(Server.Out, "") << Job[0];
  }
  EXPECT_EQ(FilesIn(Out), std::vector<std::string>{"in.json"});
  EXPECT_EQ(ReadFile(DataBaseFile), Before);

  for (const std::vector<std::string>& Bad :
       {std::vector<std::string>{"--database"},
        {"--database", "service=a", "--database", "service=b"},
        {"--choose-folder", "--database", "service=a"}}) {
    const TRunResult Result = Run(Bad);
    EXPECT_EQ(Result.ExitCode, 2) << Bad.back();
    EXPECT_NE(Result.Err.find("Usage: ordwell"), std::string::npos) << Result.Err;
  }

  // The stored choice is used without --database; one that is no address is named.
  WriteSetting(ConfigHome, "OrdwellDataBaseUri", "service=team");
  const TRunResult Stored = Run({"--backup", (Out / "b.obk").string()});
  EXPECT_EQ(Stored.ExitCode, 1);
  EXPECT_NE(Stored.Err.find("service=team"), std::string::npos) << Stored.Err;
  WriteSetting(ConfigHome, "OrdwellDataBaseUri", "ftp://h");
  const TRunResult Broken = Run({"--backup", (Out / "b.obk").string()});
  EXPECT_EQ(Broken.ExitCode, 1);
  EXPECT_NE(Broken.Err.find("OrdwellDataBaseUri"), std::string::npos) << Broken.Err;
  EXPECT_FALSE(fs::exists(Out / "b.obk"));
}

// The jobs start like a shell tool: the dynamic loader, asked to list every library it
// starts, names SQLite and GLib but no window or browser library.
TEST_F(CommandLineProgramTest, JobsLoadNoWindowLibrary) {
  const std::vector<std::vector<std::string>> Jobs = {{"--version"},
                                                      {"--help"},
                                                      {"--backup", (Out / "b.obk").string()},
                                                      {"--export", "1", (Out / "r.html").string()}};
  for (const auto& Job : Jobs) {
    const TRunResult Result = Run(Job, {}, {{"LD_DEBUG", "libs"}});
    EXPECT_EQ(Result.ExitCode, 0) << Job[0] << Result.Err;
    EXPECT_NE(Result.Err.find("calling init: "), std::string::npos) << Job[0];
    EXPECT_NE(Result.Err.find("libsqlite3"), std::string::npos) << Job[0];
    for (const char* Library : {"libgtk", "libgdk", "libwebkit", "libjavascriptcore"})
      EXPECT_EQ(Result.Err.find(Library), std::string::npos) << Job[0] << " loads " << Library;
  }
}

}  // namespace

namespace {

// One line per item, tab-separated; a tab in the stored text does not add a column: it is
// shown escaped, as every control character is.
TEST_F(CommandLineProgramTest, SearchPrintsMatchingItemsAsTabSeparatedLines) {
  TSQLiteDatabase(DataBaseFile.string())
      .ExecSQL(
          "INSERT INTO Items (SoftwareID, VersionID, SortDescription, Notes, ItemType, Status, "
          "CreatedTime) VALUES (1, 1, 'Files\tare big', '', 1, 2, 46000.5)");
  const TRunResult Found = Run({"--search", "FILES"});
  EXPECT_EQ(Found.ExitCode, 0) << Found.Err;
  EXPECT_EQ(Found.Out,
            "Alpha Editor\t1.0\t#1\tNeed\tWaiting\tOpen files faster\n"
            "Alpha Editor\t1.0\t#2\tBug\tFinished\tFiles\\x09are big\n");
  EXPECT_EQ(Run({"--search", "type:bug file"}).Out,
            "Alpha Editor\t1.0\t#2\tBug\tFinished\tFiles\\x09are big\n");

  for (const char* Nothing : {"zebra", "\"unclosed", "&& ((", ""}) {
    const TRunResult None = Run({"--search", Nothing});
    EXPECT_EQ(None.ExitCode, 1) << Nothing << ": " << None.Err;
    EXPECT_EQ(None.Out, "") << Nothing;
  }
  const TRunResult Missing = Run({"--search"});
  EXPECT_EQ(Missing.ExitCode, 2);
  EXPECT_EQ(Missing.Out, "");
}

// The index a search builds is kept in the user's cache and taken by the next run, not written
// again while the file stays as it was; another program's write between two runs is found.
TEST_F(CommandLineProgramTest, SearchKeepsItsIndexUntilAnotherProgramWrites) {
  const fs::path Cache = Temp.Path() / "cache" / "ordwell";
  const auto CacheFile = [&] {
    std::vector<fs::path> Files;
    for (const auto& Entry : fs::directory_iterator(Cache)) Files.push_back(Entry.path());
    EXPECT_EQ(Files.size(), 1u);
    struct stat Info {};
    EXPECT_EQ(::stat(Files.at(0).c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0600u);
    return std::make_pair(Info.st_ino, Info.st_mtim.tv_nsec + Info.st_mtim.tv_sec * 1000000000);
  };
  EXPECT_EQ(Run({"--search", "zebra"}).ExitCode, 1);
  const auto Kept = CacheFile();
  EXPECT_EQ(Run({"--search", "open"}).Out,
            "Alpha Editor\t1.0\t#1\tNeed\tWaiting\tOpen files faster\n");
  EXPECT_EQ(CacheFile(), Kept) << "written again though the database did not change";
  {
    TForeignWriterProcess Writer(DataBaseFile.string(),
                                 "UPDATE Items SET SortDescription='Zebra files' WHERE ID=1;");
    Writer.Wait();
  }
  const TRunResult Found = Run({"--search", "zebra"});
  EXPECT_EQ(Found.ExitCode, 0) << Found.Err;
  EXPECT_EQ(Found.Out, "Alpha Editor\t1.0\t#1\tNeed\tWaiting\tZebra files\n");
  EXPECT_NE(CacheFile(), Kept);
  EXPECT_EQ(Run({"--search", "open"}).ExitCode, 1);
}

// A device, a pipe, a link to a device and the files SQLite keeps beside the database are
// never replaced, whichever job writes and whatever --force says.
TEST_F(CommandLineProgramTest, NoJobReplacesWhatIsNotARegularFileOrTheDataBasesCompanions) {
  const fs::path Fifo = Out / "pipe";
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/null", Out / "null");
  fs::create_directory_symlink(StoreDir, Out / "store link");
  WriteFile(StoreDir / "ordwell.db-journal", "");
  struct TCase {
    std::string Target;
    const char* Reason;
  };
  const std::vector<TCase> Cases{
      {Fifo.string(), "not a regular file"},
      {(Out / "null").string(), "not a regular file"},
      {(StoreDir / "ordwell.db-journal").string(), "a file the database keeps beside it"},
      {(Out / "store link" / "ordwell.db-wal").string(), "a file the database keeps beside it"},
      {(Out / ".." / "store" / "ordwell.db-shm").string(), "a file the database keeps beside it"}};
  for (const TCase& Case : Cases) {
    for (std::vector<std::string> Args : {std::vector<std::string>{"--backup"},
                                          {"--export", "1"},
                                          {"--changelog", "1"},
                                          {"--json", "1"}}) {
      const std::string What = Case.Target + ", " + Args.front();
      Args.insert(Args.end(), {Case.Target, "--force"});
      const TRunResult Result = Run(Args);
      EXPECT_EQ(Result.ExitCode, 1) << What;
      EXPECT_NE(Result.Err.find(Case.Reason), std::string::npos) << What << ": " << Result.Err;
    }
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(Fifo)));
  EXPECT_TRUE(fs::is_symlink(Out / "null"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(FilesIn(StoreDir), (std::vector<std::string>{"ordwell.db", "ordwell.db-journal"}));
}

// A replaced file keeps its mode; one with other hard links is refused, as replacing it would
// leave the other names with the old content.
TEST_F(CommandLineProgramTest, AReplacedFileKeepsItsModeAndItsLinks) {
  const fs::path Private = Out / "private.obk";
  WriteFile(Private, "old");
  fs::permissions(Private, static_cast<fs::perms>(0600));
  ASSERT_EQ(Run({"--backup", Private.string(), "--force"}).ExitCode, 0);
  EXPECT_EQ(ReadFile(Private), ReadFile(DataBaseFile));
  EXPECT_EQ(fs::status(Private).permissions(), static_cast<fs::perms>(0600));

  WriteFile(Out / "report.html", "old report");
  fs::create_hard_link(Out / "report.html", Out / "published.html");
  const TRunResult Linked = Run({"--export", "1", (Out / "report.html").string(), "--force"});
  EXPECT_EQ(Linked.ExitCode, 1);
  EXPECT_NE(Linked.Err.find("hard links"), std::string::npos) << Linked.Err;
  EXPECT_EQ(ReadFile(Out / "published.html"), "old report");
  EXPECT_EQ(fs::hard_link_count(Out / "report.html"), 2u);
}

// A script must not take a job whose report line was lost for a success.
TEST_F(CommandLineProgramTest, ALostLineOfSuccessIsAFailure) {
  TChildSetup ToFullDisk;
  ToFullDisk.StdOut = "/dev/full";
  for (const std::vector<std::string>& Job :
       {std::vector<std::string>{"--backup", (Out / "b.obk").string()},
        {"--export", "1", (Out / "r.html").string()}}) {
    const TRunResult Result = RunOrdwell(Job, Env({{"DISPLAY", ""}}), 60s, {}, ToFullDisk);
    EXPECT_EQ(Result.ExitCode, 1) << Job.front();
    EXPECT_NE(Result.Err.find("standard output: No space left on device"), std::string::npos)
        << Job.front() << ": " << Result.Err;
  }
}

// Temporary files of killed jobs (their process has ended) are removed when the next job
// starts; a running job's and the user's files stay.
TEST_F(CommandLineProgramTest, AJobRemovesTheTemporaryFilesKilledJobsLeft) {
  const pid_t Child = fork();
  if (Child == 0) _exit(0);
  waitpid(Child, nullptr, 0);
  const std::string Ended = ".ordwell-tmp-" + std::to_string(Child) + "-Xy12Zw";
  const std::string Running = ".ordwell-tmp-" + std::to_string(getpid()) + "-Xy12Zw";
  for (const fs::path& Folder : {StoreDir, StoreDir / "backups"}) {
    WriteFile(Folder / Ended, "a killed job's copy");
    WriteFile(Folder / Running, "a running job's copy");
    WriteFile(Folder / "notes.txt", "the user's");
  }
  ASSERT_EQ(Run({"--backup", (Out / "b.obk").string()}).ExitCode, 0);
  EXPECT_EQ(FilesIn(StoreDir), (std::vector<std::string>{Running, "notes.txt", "ordwell.db"}));
  EXPECT_EQ(FilesIn(StoreDir / "backups"), (std::vector<std::string>{Running, "notes.txt"}));
}

// Jobs started together make their dated backups in the same second: each takes a name of
// its own, none fails and none replaces another's.
TEST_F(CommandLineProgramTest, JobsInTheSameSecondEachKeepTheirOwnBackup) {
  const fs::path Json = Out / "alpha.json";
  ASSERT_EQ(Run({"--json", "1", Json.string()}).ExitCode, 0);
  constexpr int Jobs = 6;
  std::vector<std::unique_ptr<TOrdwellProcess>> Running;
  for (int Job = 0; Job < Jobs; ++Job)
    Running.push_back(std::make_unique<TOrdwellProcess>(
        std::vector<std::string>{"--import", Json.string()}, Env({{"DISPLAY", ""}})));
  for (auto& Process : Running) {
    const TRunResult Result = Process->Wait(120s);
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
  }
  EXPECT_EQ(FilesIn(StoreDir / "backups").size(), static_cast<std::size_t>(Jobs));
  EXPECT_EQ(CountRows(DataBaseFile, "software"), 1 + Jobs);
}

// The control characters of Text other than those in Allowed.
std::string ControlsIn(const std::string& Text, const std::string& Allowed) {
  std::string Found;
  for (const char Char : Text) {
    const unsigned char Byte = static_cast<unsigned char>(Char);
    if ((Byte < 0x20 || Byte == 0x7F) && Allowed.find(Char) == std::string::npos) Found += Char;
  }
  // C1 controls as UTF-8: 0xC2 followed by 0x80 to 0x9F.
  for (std::size_t At = Text.find('\xc2'); At != std::string::npos; At = Text.find('\xc2', At + 1))
    if (At + 1 < Text.size() && static_cast<unsigned char>(Text[At + 1]) <= 0x9F)
      Found += Text.substr(At, 2);
  return Found;
}

// Texts imported from elsewhere may hold what a terminal obeys: a product named with an OSC
// sequence would retitle it, a CSI (ESC [ or the C1 control) clear it. Both outputs show
// them escaped; the search's lines and columns stay whole.
TEST_F(CommandLineProgramTest, ControlCharactersInTextsAreShownEscapedOnTheTerminal) {
  TSQLiteDatabase DB(DataBaseFile.string());
  DB.ExecSQL(
      "UPDATE software SET SoftwareName='Alpha' || char(27) || ']0;owned' || char(7) || "
      "char(155) || '2J' || char(127)");
  DB.ExecSQL(
      "UPDATE Items SET Status=2, SortDescription='Open' || char(9) || 'files' || char(10) || "
      "'faster' || char(13), Notes='Why' || char(27) || '[2J'");
  const std::string Name = "Alpha\\x1b]0;owned\\x07\\u009b2J\\x7f";

  const TRunResult Found = Run({"--search", "open"});
  EXPECT_EQ(Found.ExitCode, 0) << Found.Err;
  EXPECT_EQ(Found.Out, Name + "\t1.0\t#1\tNeed\tFinished\tOpen\\x09files\\x0afaster\\x0d\n");

  // In the Markdown the escapes follow the markup's ("\]"); a tab is a blank there, and a
  // line break in a one-line text was a blank before.
  const std::string MarkdownName = "Alpha\\x1b\\]0;owned\\x07\\u009b2J\\x7f";
  const TRunResult Printed = Run({"--changelog", "1", "-", "--notes"});
  EXPECT_EQ(Printed.ExitCode, 0) << Printed.Err;
  EXPECT_NE(Printed.Out.find("All notable changes to " + MarkdownName + " are listed"),
            std::string::npos)
      << Printed.Out;
  EXPECT_NE(Printed.Out.find("- Open\tfiles faster\n\n  Why\\x1b\\[2J\n"), std::string::npos)
      << Printed.Out;
  EXPECT_EQ(ControlsIn(Printed.Out, "\t\n"), "");
  const fs::path Target = Out / "CHANGELOG.md";
  ASSERT_EQ(Run({"--changelog", "1", Target.string(), "--notes"}).ExitCode, 0);
  EXPECT_EQ(ReadFile(Target), Printed.Out);
}

}  // namespace
