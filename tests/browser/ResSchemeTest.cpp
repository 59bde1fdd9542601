#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/ProgramDir.h"
#include "browser/ResScheme.h"
#include "support/BrowserTestSupport.h"

namespace fs = std::filesystem;

namespace {

// One URL and the path expected from it; an empty Path is expected wherever no file name is taken.
struct TPathCase {
  const char* Url;
  const char* Path;
};

class ResourcePathTest : public ::testing::TestWithParam<TPathCase> {};

TEST_P(ResourcePathTest, TakesTheTextAfterTheHost) {
  EXPECT_EQ(ResourcePathFromUrl(GetParam().Url), GetParam().Path);
}

// The host is matched case-sensitively ("res" gives nothing), the character after it is skipped
// whatever it is, and query and fragment text stay in the path.
INSTANTIATE_TEST_SUITE_P(
    Urls, ResourcePathTest,
    ::testing::Values(TPathCase{"files://Res/Index.html", "Index.html"},
                      TPathCase{"files://Res/res/done.png", "res/done.png"},
                      TPathCase{"files://Res/", ""}, TPathCase{"files://Res", ""},
                      TPathCase{"files://res/Index.html", ""},
                      TPathCase{"files://ResXIndex.html", "Index.html"},
                      // Without the scheme marker the text is taken from its eighth character.
                      TPathCase{"1234567Res/a.css", "a.css"},
                      TPathCase{"files://Res/a%20b.txt?x=1#top", "a%20b.txt?x=1#top"}));

struct TMimeCase {
  const char* Name;
  const char* Mime;
};

class ResourceMimeTest : public ::testing::TestWithParam<TMimeCase> {};

TEST_P(ResourceMimeTest, ByExtension) {
  EXPECT_EQ(ResourceMimeType(GetParam().Name), GetParam().Mime);
}

// The extension is compared without regard to case; an unknown extension or none at all gives
// application/octet-stream.
INSTANTIATE_TEST_SUITE_P(Names, ResourceMimeTest,
                         ::testing::Values(TMimeCase{"Index.html", "text/html"},
                                           TMimeCase{"a/b.css", "text/css"},
                                           TMimeCase{"res/done.png", "image/png"},
                                           TMimeCase{"x.svg", "image/svg+xml"},
                                           TMimeCase{"app.js", "text/javascript"},
                                           TMimeCase{"APP.JS", "text/javascript"},
                                           TMimeCase{"app.Js", "text/javascript"},
                                           TMimeCase{"data.qqzzq", "application/octet-stream"},
                                           TMimeCase{"README", "application/octet-stream"}));

// A private Interfaces folder with a sibling file outside it.
class ResSchemeTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    FRoot = FFolder + "program/";
    FDir = FRoot + "Interfaces/";
    fs::create_directories(FDir + "sub");
    // secret.txt sits outside FDir, so the escape attempts in the refusal test have a real file to
    // reach.
    WriteFile(FRoot + "secret.txt", "outside");
    // The lambda captures a copy of the folder string rather than the fixture. Each call of the
    // factory builds a new handler and passes Sync through.
    const std::string Dir = FDir;
    ASSERT_TRUE(RegisterSchemeCallback("files", "Res", false, false, [Dir](bool Sync) {
      return std::make_shared<TKCResScheme>(Sync, Dir);
    }));
  }
  std::string FRoot;
  std::string FDir;
};

TEST_F(ResSchemeTest, ServesFilesWithTheirType) {
  std::string Large;
  // Bytes from a repeating pattern, more than one read buffer long, so the body has to arrive over
  // several reads.
  for (int I = 0; I < 5000; ++I) Large.push_back(static_cast<char>(I * 7));
  WriteFile(FDir + "sub/big.JS", Large);
  WriteFile(FDir + "odd.qqzzq", "x");
  WriteFile(FDir + "my%20page.html", "<p>");

  TFakeAnswer Answer = FEngine->Issue("files://Res/sub/big.JS");
  EXPECT_TRUE(Answer.Handled);
  EXPECT_EQ(Answer.MimeType, "text/javascript");
  EXPECT_EQ(Answer.ResponseLength, 5000);
  EXPECT_EQ(Answer.Body, Large);
  // More reads than whole buffers fit in 5000 bytes shows the body was streamed in pieces rather
  // than handed over at once.
  EXPECT_GT(Answer.ReadCalls, 5000 / TFakeEngine::ReadBufferSize);

  Answer = FEngine->Issue("files://Res/odd.qqzzq");
  EXPECT_EQ(Answer.MimeType, "application/octet-stream");
  EXPECT_EQ(Answer.Body, "x");

  // The escape is part of the file name; it is not decoded.
  Answer = FEngine->Issue("files://Res/my%20page.html");
  EXPECT_TRUE(Answer.Handled);
  EXPECT_EQ(Answer.MimeType, "text/html");
  EXPECT_EQ(Answer.Body, "<p>");

  // An empty file is still handled and reports a length of 0.
  WriteFile(FDir + "empty.css", "");
  Answer = FEngine->Issue("files://Res/empty.css");
  EXPECT_TRUE(Answer.Handled);
  EXPECT_EQ(Answer.ResponseLength, 0);
  EXPECT_EQ(Answer.Body, "");
}

// Refused are: a missing file; query text, which stays part of the name; the folder and a
// subfolder; an escaped name, which is not decoded, so "my page.html" is not found; every ".."
// path, even one that would land inside; links leading out; and the lowercase host.
TEST_F(ResSchemeTest, RefusesWhatIsNotAFileInside) {
  WriteFile(FDir + "a.txt", "a");
  WriteFile(FDir + "my page.html", "<p>");
  fs::create_symlink(FRoot + "secret.txt", FDir + "out.txt");
  fs::create_symlink(FRoot, FDir + "up");
  fs::create_symlink(FDir + "a.txt", FDir + "in.txt");
  for (const char* Url :
       {"files://Res/missing.txt", "files://Res/a.txt?x=1", "files://Res/", "files://Res/sub",
        "files://Res/my%20page.html", "files://Res/../secret.txt", "files://Res/sub/../a.txt",
        "files://Res/..", "files://Res/out.txt", "files://Res/up/secret.txt",
        "files://res/a.txt"}) {
    // A fresh handler for each URL, so Cancelled reflects only this request.
    auto Handler = std::make_shared<TKCResScheme>(false, FDir);
    TFakeRequest Request(Url, std::nullopt);
    // The sentinel values show that a refused request writes neither the MIME type nor the length.
    std::string Mime = "unset";
    std::int32_t Length = -7;
    EXPECT_FALSE(Handler->ProcessRequest(Request, Mime, Length)) << Url;
    EXPECT_TRUE(Handler->Cancelled()) << Url;
    EXPECT_EQ(Mime, "unset");
    EXPECT_EQ(Length, -7);
  }
  // A link that stays inside the folder is served.
  EXPECT_EQ(FEngine->Issue("files://Res/in.txt").Body, "a");
}

TEST_F(ResSchemeTest, DefaultFolderIsInterfacesBesideTheProgram) {
  // The registration of the fixture replaced by the program's own.
  ASSERT_TRUE(RegisterSchemeClass<TKCResScheme>("files", "Res", false, false));
  const std::string Dir = ProgramDir() + "Interfaces/";
  TFakeAnswer Answer = FEngine->Issue("files://Res/Index.html");
  EXPECT_TRUE(Answer.Handled);
  EXPECT_EQ(Answer.MimeType, "text/html");
  EXPECT_EQ(Answer.Body, ReadFile(Dir + "Index.html"));
  for (const char* Icon : {"waiting", "process", "done", "need", "bug", "fixed"}) {
    Answer = FEngine->Issue(std::string("files://Res/res/") + Icon + ".png");
    EXPECT_EQ(Answer.MimeType, "image/png") << Icon;
    // Each icon must start with the PNG signature, not merely carry the .png type.
    EXPECT_TRUE(Answer.Body.starts_with("\x89PNG")) << Icon;
  }
  EXPECT_EQ(FEngine->Issue("files://Res/ordwell.js").MimeType, "text/javascript");
  EXPECT_EQ(FEngine->Issue("files://Res/ordwell.css").MimeType, "text/css");
}

}  // namespace
