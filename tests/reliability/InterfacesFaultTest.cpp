// A missing or damaged Interfaces folder or template: a page that cannot be built raises a
// message naming the file, a damaged template still gives a page, and resources that are
// not there are simply not served.
#include <glib.h>

#include <filesystem>

#include "CommandFixture.h"
#include "browser/PageBuilders.h"
#include "browser/ResScheme.h"

namespace fs = std::filesystem;

namespace {

class InterfacesFaultTest : public TCommandFixture {
 protected:
  void SetUp() override {
    TCommandFixture::SetUp();
    FSoftware = AddSoftware("Product");
    FVersion = AddVersion(FSoftware, "1.0", "Name 1.0");
    AddItem(FSoftware, FVersion, itBug, "Item one");
    FPages = FFolder + "Interfaces/";
    fs::create_directories(FPages);
  }

  // Both pages fail with an error naming the template that is not usable.
  void ExpectBothPagesName(const std::string& Reason) {
    for (const char* Template : {"Versions.html", "Items.html"}) {
      SCOPED_TRACE(Template);
      try {
        if (std::string(Template) == "Versions.html") {
          BuildVersionsPage(FSoftware, FPages);
        } else {
          BuildItemsPage(FSoftware, FVersion, itAll, FPages);
        }
        ADD_FAILURE() << "a page was built without its template";
      } catch (const std::runtime_error& Error) {
        const std::string Message = Error.what();
        EXPECT_NE(Message.find(FPages + Template), std::string::npos) << Message;
        EXPECT_NE(Message.find(Reason), std::string::npos) << Message;
      }
    }
  }

  std::int32_t FSoftware = 0, FVersion = 0;
  std::string FPages;
};

TEST_F(InterfacesFaultTest, MissingFolderOrTemplateIsNamed) {
  fs::remove_all(FPages);
  ExpectBothPagesName("No such file or directory");
  fs::create_directories(FPages);
  WriteFile(FPages + "Versions.html", "<html>{VersionList}</html>");
  // The versions page works again; the items page still names its template.
  EXPECT_NE(BuildVersionsPage(FSoftware, FPages).find("Name 1.0"), std::string::npos);
  EXPECT_THROW(BuildItemsPage(FSoftware, FVersion, itAll, FPages), std::runtime_error);
}

TEST_F(InterfacesFaultTest, FolderInPlaceOfTheTemplateIsNamed) {
  fs::create_directories(FPages + "Versions.html");
  fs::create_directories(FPages + "Items.html");
  ExpectBothPagesName("Is a directory");
}

TEST_F(InterfacesFaultTest, DamagedTemplateStillGivesAWellFormedPage) {
  std::string Binary(3000, '\0');
  for (std::size_t I = 0; I < Binary.size(); ++I) Binary[I] = static_cast<char>(I * 91 % 256);
  for (const std::string& Bytes :
       {std::string(), Binary, std::string("no placeholders at all"),
        std::string("{VersionList}{VersionList}{ItemList}{SoftwareName}\xff{SoftwareID"),
        std::string("\xEF\xBB\xBF{SoftwareName}\r\r\n\n{ItemList}{VersionList}")}) {
    WriteFile(FPages + "Versions.html", Bytes);
    WriteFile(FPages + "Items.html", Bytes);
    const std::string Versions = BuildVersionsPage(FSoftware, FPages);
    const std::string Items = BuildItemsPage(FSoftware, FVersion, itAll, FPages);
    for (const std::string* Page : {&Versions, &Items}) {
      // Zero bytes of the template stay; everything else is well-formed UTF-8.
      std::string Text = *Page;
      std::erase(Text, '\0');
      EXPECT_TRUE(g_utf8_validate(Text.data(), static_cast<gssize>(Text.size()), nullptr));
      // Line breaks are CR LF only.
      for (std::size_t I = 0; I < Page->size(); ++I) {
        if ((*Page)[I] == '\n') {
          ASSERT_TRUE(I > 0 && (*Page)[I - 1] == '\r');
        }
        if ((*Page)[I] == '\r') {
          ASSERT_TRUE(I + 1 < Page->size() && (*Page)[I + 1] == '\n');
        }
      }
    }
  }
}

TEST_F(InterfacesFaultTest, ResourcesOfAMissingFolderAreNotServed) {
  fs::remove_all(FPages);
  for (const char* Url : {"files://Res/Index.html", "files://Res/res/done.png", "files://Res/"}) {
    TKCResScheme Handler(false, FPages);
    std::string MimeType;
    std::int32_t Length = -1;
    EXPECT_FALSE(Handler.ProcessRequest(TFakeRequest(Url, std::nullopt), MimeType, Length)) << Url;
    EXPECT_EQ(Length, -1);
  }
}

}  // namespace
