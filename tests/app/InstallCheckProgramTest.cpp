// `ordwell --check-install` run from a copy of the built program in a folder of its own, as
// it would lie in an install or an unpacked package.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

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
    std::vector<std::string> EnvText;
    for (const auto& [Name, Value] : Env()) EnvText.push_back(Name + "=" + Value);
    std::vector<char*> Envp;
    for (std::string& Text : EnvText) Envp.push_back(Text.data());
    Envp.push_back(nullptr);
    std::string ProgramText = Program.string();
    std::string Option = "--check-install";
    char* Argv[] = {ProgramText.data(), Option.data(), nullptr};
    gchar* Out = nullptr;
    gchar* Err = nullptr;
    gint Status = 0;
    TRunResult Result;
    if (g_spawn_sync(Temp.Path().c_str(), Argv, Envp.data(), G_SPAWN_DEFAULT, nullptr, nullptr,
                     &Out, &Err, &Status, nullptr)) {
      Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
      Result.Out = Out;
      Result.Err = Err;
    }
    g_free(Out);
    g_free(Err);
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
