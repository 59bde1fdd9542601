// The same stored text gives the same markup wherever it is shown: on the versions page, on
// the items page and in the report, each read from the real database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/PageBuilders.h"
#include "data/records/IDataAccess.h"
#include "support/BrowserTestSupport.h"
#include "support/Files.h"

namespace {

// Helpers for checking that one stored text comes out as the same markup on every page built from
// the database.
class StoredTextTest : public BrowserTest {
 protected:
  // Every piece of Text found between the markers [[ and ]].
  static std::vector<std::string> Marked(const std::string& Text) {
    std::vector<std::string> Found;
    // The scan resumes after each closing marker. For example, "a[[x]]b[[y" gives {"x"}, because
    // the second marker has no close and the break ends the scan.
    for (std::size_t Start = Text.find("[["); Start != std::string::npos;
         Start = Text.find("[[", Start)) {
      Start += 2;
      const std::size_t End = Text.find("]]", Start);
      if (End == std::string::npos) break;
      Found.push_back(Text.substr(Start, End - Start));
      Start = End + 2;
    }
    return Found;
  }
};

TEST_F(StoredTextTest, EveryPageAndTheReportWriteTheSameMarkup) {
  // The UTF-8 bytes of U+FFFD, the replacement character.
  const std::string FFFD = "\xEF\xBF\xBD";
  const struct {
    std::string Stored;
    std::string Markup;
  } Cases[] = {
      {"Tom's <b>&</b> \"Jerry\"", "Tom&#39;s &lt;b&gt;&amp;&lt;/b&gt; &quot;Jerry&quot;"},
      {"lf\nboth\r\ncr\rend", "lf\r\nboth\r\ncr\r\nend"},
      {std::string("nul\0here", 8), "nul" + FFFD + "here"},
      {"cut \xE2\x82 and \xF0\x9F\x98", "cut " + FFFD + " and " + FFFD},
      {"bad \xFF caf\xC3\xA9", "bad " + FFFD + " caf\xC3\xA9"},
  };
  std::int32_t Products = 0;
  for (const auto& Case : Cases) {
    // The markers let Marked pick the text out wherever each page places it, whatever field it
    // lands in.
    const std::string Text = "[[" + Case.Stored + "]]";
    TKTSoftware Product;
    Product.SoftwareName = Text;
    Product.Notes = Text;
    ASSERT_EQ(GlobalDataAccess->GetSoftwares()->InsertSoftware(Product), 0);
    // The IDs are taken to follow insert order, 1, 2, 3, because the database starts empty in each
    // test.
    const std::int32_t Software = ++Products;
    const std::int32_t Version = AddVersion(Software, Text, Text);
    AddItem(Software, Version, itBug, Text, Text);

    const std::string Report = FFolder + "report" + std::to_string(Software) + ".html";
    ASSERT_EQ(GlobalDataAccess->GetSoftwares()->ExportSoftware(Software, Report), 0);
    const struct {
      const char* Name;
      std::string Markup;
    } Shown[] = {{"versions page", BuildVersionsPage(Software)},
                 {"items page", BuildItemsPage(Software, Version, itAll)},
                 {"report", ReadFile(Report)}};
    for (const auto& [Name, Markup] : Shown) {
      const std::vector<std::string> Found = Marked(Markup);
      // At least two marked fields must show on every page. Every piece found must match exactly,
      // so one place escaping differently fails the case.
      EXPECT_GE(Found.size(), 2u) << Name;
      for (const std::string& Piece : Found) EXPECT_EQ(Piece, Case.Markup) << Name;
    }
  }
}

}  // namespace
