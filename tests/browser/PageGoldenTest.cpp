// The list pages over a generated database of awkward texts, times and values, compared byte
// for byte with copies kept in tests/browser/golden: a change in how the pages are written
// must not change what they say.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "browser/PageBuilders.h"
#include "support/BrowserTestSupport.h"
#include "support/Files.h"
#include "support/ForeignWrite.h"

namespace {

// Texts that exercise escaping, ill-formed UTF-8 and line breaks, including runs longer than
// a 16-byte scan and breaks that end a text.
const char* const Texts[] = {
    "",
    "plain",
    "Tom & Jerry <b>bold</b> \"quoted\" it's",
    "a fairly long run of plain ASCII text without anything special in it at all",
    "line one\nline two\r\nline three\rline four",
    "ends with a CR\r",
    "\nstarts with an LF",
    "caf\xC3\xA9 na\xC3\xAFve Gr\xC3\xB6\xC3\x9F"
    "e \xE2\x82\xAC \xF0\x9F\x98\x80",
    "bad \xFF byte, cut \xE2\x82, lone \x80, surrogate \xED\xA0\x80, overlong \xC0\xAF",
    "cut at the end \xF0\x9F\x98",
    "0123456789abcde&0123456789abcdef<0123456789abcdef\xC3\xA9",
    "\r\n\r\n",
};

// Midnight, noon, a second past midnight, the calendar's ends and values outside it.
const double Times[] = {45000.0, 45000.5,  45000.0 + 1.0 / 86400, 44927.99999, -693593.0, 2958465.5,
                        -1e300,  3000000.0};

class PageGoldenTest : public BrowserTest {};

TEST_F(PageGoldenTest, PagesMatchTheirGoldenCopies) {
  const std::string Templates = FFolder + "templates/";
  std::filesystem::create_directory(Templates);
  WriteFile(Templates + "Items.html", "<ul>\n{ItemsList}\n</ul>");
  WriteFile(Templates + "Versions.html", "{SoftwareName}|{SoftwareStatus}\r\n{VersionList}");
  const std::int32_t Software = AddSoftware("Alpha & <Omega>");
  const std::int32_t Version = AddVersion(Software, "1.0 \"final\"", "First\r\nrelease");
  int N = 0;
  for (const char* Description : Texts) {
    for (const char* Notes : Texts) {
      const auto Type = static_cast<TKTItemType>(N % 3);
      const auto Status = static_cast<TKTStatus>((N / 3) % 3);
      AddItem(Software, Version, Type, Description, Notes, Status,
              Times[N % (sizeof Times / sizeof Times[0])]);
      ++N;
    }
  }
  for (int I = 0; I < 4; ++I) {
    AddVersion(Software, Texts[I + 2], Texts[I + 6], static_cast<TKTStatus>(I % 3), Times[I],
               Times[I + 4]);
  }
  // Values only another program stores: a status and a type beyond the known ones.
  ExecOnFile(FFolder + "ordwell.db",
             "UPDATE Items SET Status = 7 WHERE ID = 5; UPDATE Items SET ItemType = 9 WHERE ID = 6;"
             "UPDATE versions SET Status = 200 WHERE ID = 3");

  const std::string Golden = std::string(ORDWELL_TEST_SOURCE_DIR) + "/golden/";
  EXPECT_TRUE(BuildItemsPage(Software, Version, itAll, Templates) ==
              ReadFile(Golden + "items.html"));
  EXPECT_TRUE(BuildItemsPage(Software, Version, itBug, Templates) ==
              ReadFile(Golden + "items-bugs.html"));
  EXPECT_TRUE(BuildVersionsPage(Software, Templates) == ReadFile(Golden + "versions.html"));
}

}  // namespace
