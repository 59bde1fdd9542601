// `ordwell --check-install` run from a copy of the built program in a folder of its own, as
// it would lie in an install or an unpacked package.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramFixture.h"

namespace {

class InstallCheckTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Lib = Temp.Path() / "lib" / "ordwell";
    fs::create_directories(Lib);
    fs::copy_file(OrdwellBinary(), Lib / "ordwell");
  }

  // Runs Program --check-install without a display.
  TRunResult Check(const fs::path& Program) {
    TChildOptions Options;
    Options.Args = {Program.string(), "--check-install"};
    Options.Env = Env({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    Options.WorkDir = Temp.Path();
    Options.StdIn = "/dev/null";
    Options.StdOut = Temp.Path() / "check-out";
    Options.StdErr = Temp.Path() / "check-err";
    TRunResult Result;
    Result.ExitCode = TChildProcess(Options).Wait(std::chrono::seconds(60)).ExitCode;
    Result.Out = ReadFile(Options.StdOut);
    Result.Err = ReadFile(Options.StdErr);
    return Result;
  }

  void Install(const std::string& Name) { WriteFile(Lib / Name, "installed"); }

  fs::path Lib;
};

TEST_F(InstallCheckTest, NamesWhatIsMissingBesideTheProgram) {
  const TRunResult Bare = Check(Lib / "ordwell");
  EXPECT_EQ(Bare.ExitCode, 1);
  EXPECT_EQ(Bare.Out, "");
  for (const char* Name : {"ordwell-window", "Interfaces/Index.html", "Interfaces/Versions.html",
                           "Interfaces/Items.html", "help.htm"})
    EXPECT_NE(Bare.Err.find(Name), std::string::npos) << Name << " in " << Bare.Err;

  // Everything there, but the window program cannot be run.
  fs::create_directories(Lib / "Interfaces");
  for (const char* Name : {"ordwell-window", "Interfaces/Index.html", "Interfaces/Versions.html",
                           "Interfaces/Items.html", "help.htm"})
    Install(Name);
  const TRunResult NotRunnable = Check(Lib / "ordwell");
  EXPECT_EQ(NotRunnable.ExitCode, 1);
  EXPECT_NE(NotRunnable.Err.find("ordwell-window"), std::string::npos) << NotRunnable.Err;
  EXPECT_EQ(NotRunnable.Err.find("help.htm"), std::string::npos) << NotRunnable.Err;
}

// Started through a link elsewhere (as from a bin folder), the program still looks in its
// own folder.
TEST_F(InstallCheckTest, FindsTheFilesInItsOwnFolderWhenStartedThroughALink) {
  fs::create_directories(Lib / "Interfaces");
  for (const char* Name :
       {"Interfaces/Index.html", "Interfaces/Versions.html", "Interfaces/Items.html", "help.htm"})
    Install(Name);
  fs::copy_file(OrdwellBinary(), Lib / "ordwell-window");
  const fs::path Bin = Temp.Path() / "bin";
  fs::create_directories(Bin);
  fs::create_symlink(Lib / "ordwell", Bin / "ordwell");

  const TRunResult Result = Check(Bin / "ordwell");
  EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_NE(Result.Out.find("\"" + Lib.string() + "/\""), std::string::npos) << Result.Out;
  EXPECT_EQ(Result.Err, "");
}

}  // namespace
