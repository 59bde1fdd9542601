// Replacing files on real folders: what a replaced file keeps, what is never replaced, and
// the temporary files a killed writer leaves, found and removed by the next sweep.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "base/ReplaceFile.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

mode_t ModeOf(const fs::path& Path) {
  struct stat Info {};
  return ::lstat(Path.c_str(), &Info) == 0 ? Info.st_mode & 07777 : 0;
}

void Replace(const fs::path& Target, const std::string& Bytes, const std::string& ModeFrom = "") {
  TKCReplaceFile File(Target.string(), "The file");
  if (!ModeFrom.empty()) File.SetModeFrom(ModeFrom);
  File.Write(Bytes);
  File.Commit();
}

// The ID of a process that has ended.
pid_t EndedProcess() {
  const pid_t Child = fork();
  if (Child == 0) _exit(0);
  waitpid(Child, nullptr, 0);
  return Child;
}

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override { FOldMask = ::umask(022); }
  void TearDown() override { ::umask(FOldMask); }
  TTempDir Temp;
  mode_t FOldMask = 0;
};

TEST_F(ReplaceFileTest, AReplacedFileKeepsItsModeAndACopyGetsNoMoreThanItsSource) {
  const fs::path Private = Temp.Path() / "private.db";
  WriteFile(Private, "secret");
  fs::permissions(Private, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path Shared = Temp.Path() / "shared.txt";
  WriteFile(Shared, "old");
  fs::permissions(Shared, static_cast<fs::perms>(0664));
  struct TCase {
    fs::path Target;
    std::string ModeFrom;
    mode_t Mode;
  };
  const TCase Cases[] = {
      {Private, "", 0600},                       // kept
      {Shared, "", 0664},                        // kept
      {Temp.Path() / "new.txt", "", 0644},       // a plain new file (umask 022)
      {Temp.Path() / "copy.db", Private, 0600},  // a copy of a private file
      {Shared, Private, 0600},                   // a replaced file, less what the source lacks
  };
  for (const TCase& Case : Cases) {
    Replace(Case.Target, "new bytes", Case.ModeFrom);
    EXPECT_EQ(ReadFile(Case.Target), "new bytes");
    EXPECT_EQ(ModeOf(Case.Target), Case.Mode) << Case.Target << " from " << Case.ModeFrom;
  }
  // Private while it fills: it may hold a copy of the database.
  TKCReplaceFile File((Temp.Path() / "later.txt").string(), "The file");
  EXPECT_EQ(ModeOf(File.TempName()), 0600u);
}

TEST_F(ReplaceFileTest, TheOwnerOfAReplacedFileIsKept) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  const fs::path Target = Temp.Path() / "theirs.txt";
  WriteFile(Target, "old");
  ASSERT_EQ(::chown(Target.c_str(), 4321, 4322), 0);
  Replace(Target, "new");
  struct stat Info {};
  ASSERT_EQ(::stat(Target.c_str(), &Info), 0);
  EXPECT_EQ(Info.st_uid, 4321u);
  EXPECT_EQ(Info.st_gid, 4322u);
}

// Replacing by rename would turn a device or a pipe into a file, and leave a hard link's
// other names with the old content: each is refused and stays as it was.
TEST_F(ReplaceFileTest, OnlyARegularFileWithOneNameIsReplaced) {
  const fs::path Fifo = Temp.Path() / "pipe";
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/null", Temp.Path() / "null");
  fs::create_symlink(Temp.Path() / "missing", Temp.Path() / "dangling");
  WriteFile(Temp.Path() / "linked", "shared content");
  fs::create_hard_link(Temp.Path() / "linked", Temp.Path() / "other name");
  struct TCase {
    const char* Name;
    const char* Reason;
  };
  const TCase Cases[] = {{"pipe", "not a regular file"},
                         {"null", "not a regular file"},
                         {"dangling", "symbolic link to a missing file"},
                         {"linked", "hard links"}};
  for (const TCase& Case : Cases) {
    const fs::path Target = Temp.Path() / Case.Name;
    try {
      Replace(Target, "new bytes");
      ADD_FAILURE() << Case.Name << " was replaced";
    } catch (const std::runtime_error& Error) {
      EXPECT_NE(std::string(Error.what()).find(Case.Reason), std::string::npos) << Error.what();
    }
    // The refusal comes from the move as well, which the report export uses.
    const fs::path Ready = Temp.Path() / "ready";
    WriteFile(Ready, "new bytes");
    EXPECT_THROW(MoveFileOver(Ready.string(), Target.string()), std::runtime_error) << Case.Name;
    fs::remove(Ready);
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(Fifo)));
  EXPECT_TRUE(fs::is_symlink(Temp.Path() / "null"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_symlink(Temp.Path() / "dangling"));
  EXPECT_FALSE(fs::exists(Temp.Path() / "missing"));
  EXPECT_EQ(ReadFile(Temp.Path() / "other name"), "shared content");
  EXPECT_EQ(fs::hard_link_count(Temp.Path() / "linked"), 2u);
  // Nothing is left beside them.
  EXPECT_EQ(FilesIn(Temp.Path()), (std::vector<std::string>{"linked", "other name"}));
}

// A writer killed before its commit leaves its temporary file; the sweep removes it and
// SQLite's companions of such a file, and nothing of a running process or of the user.
TEST_F(ReplaceFileTest, TheSweepRemovesOnlyTheTemporaryFilesOfEndedProcesses) {
  const fs::path Target = Temp.Path() / "report.html";
  const pid_t Writer = fork();
  if (Writer == 0) {
    TKCReplaceFile File(Target.string(), "The report file");
    File.Write(std::string(100000, 'x'));
    ::raise(SIGKILL);
  }
  int Status = 0;
  waitpid(Writer, &Status, 0);
  ASSERT_TRUE(WIFSIGNALED(Status));
  const std::vector<std::string> Left = FilesIn(Temp.Path());
  ASSERT_EQ(Left.size(), 1u);
  EXPECT_TRUE(Left[0].starts_with(".ordwell-tmp-" + std::to_string(Writer) + "-")) << Left[0];

  const std::string Ended = std::to_string(EndedProcess());
  const std::string Running = std::to_string(getpid());
  const std::vector<std::string> Stale{".ordwell-tmp-" + Ended + "-aB3dE9-journal",
                                       ".ordwell-tmp-" + Ended + "-aB3dE9-wal"};
  const std::vector<std::string> Kept{
      ".ordwell-tmp-" + Running + "-aB3dE9",    ".ordwell-tmp-" + Ended + "-aB3d",
      ".ordwell-tmp-" + Ended + "-aB3dE9 copy", ".ordwell-tmp-x" + Ended + "-aB3dE9",
      "ordwell-tmp-" + Ended + "-aB3dE9",       "report.html"};
  for (const std::string& Name : Stale) WriteFile(Temp.Path() / Name, "stale");
  for (const std::string& Name : Kept) WriteFile(Temp.Path() / Name, "kept");
  // A link named like a stale file is not the program's file, nor is what it leads to.
  fs::create_directory(Temp.Path() / "elsewhere");
  WriteFile(Temp.Path() / "elsewhere" / "mine", "the user's");
  fs::create_symlink(Temp.Path() / "elsewhere" / "mine",
                     Temp.Path() / (".ordwell-tmp-" + Ended + "-LiNk00"));

  RemoveStaleTemporaries(Temp.Path().string());
  std::vector<std::string> Expected = Kept;
  Expected.push_back(".ordwell-tmp-" + Ended + "-LiNk00");
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(FilesIn(Temp.Path()), Expected);
  EXPECT_TRUE(fs::is_symlink(Temp.Path() / (".ordwell-tmp-" + Ended + "-LiNk00")));
  EXPECT_EQ(ReadFile(Temp.Path() / "elsewhere" / "mine"), "the user's");
}

}  // namespace
