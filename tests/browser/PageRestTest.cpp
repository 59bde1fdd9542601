// A long items page is answered with its first screen and keeps the rest for the page's
// script: put back where the first screen ends, the rest gives the page sent whole, byte for
// byte, and each rest is given once, to the page it was read with.
#include <gtest/gtest.h>

#include <string>

#include "browser/CommandUrls.h"
#include "browser/PageBuilders.h"
#include "browser/PageRest.h"
#include "browser/SearchPage.h"
#include "browser/UndoBar.h"
#include "data/db/GlobalDataBase.h"
#include "support/BrowserTestSupport.h"

namespace {

class PageRestTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    FHandle.Rest = &FRest;
  }

  // The number the page names its rest by, 0 when it names none.
  static std::uint64_t RestNumber(const std::string& Page) {
    const std::string Name = " data-rest=\"";
    const std::size_t At = Page.find(Name);
    return At == std::string::npos ? 0 : std::stoull(Page.substr(At + Name.size()));
  }

  TKCPageRest FRest;
};

TEST_F(PageRestTest, TheFirstScreenAndItsRestMakeTheWholePage) {
  const std::int32_t Software = AddSoftware("Long & <list>");
  const std::int32_t Version = AddVersion(Software, "1.0", "First");
  // Texts whose line breaks and escapes are written as the whole page writes them, also where
  // an entry ends the first screen or starts the rest.
  const char* const Texts[] = {"plain",
                               "a & b <c> \"d\"",
                               "ends with a CR\r",
                               "\nstarts with LF",
                               "two\r\n\r\nparagraphs",
                               "bad \xFF byte"};
  for (int N = 0; N < 200; ++N) {
    AddItem(Software, Version, static_cast<TKTItemType>(N % 3), Texts[N % 6], Texts[(N + 1) % 6],
            static_cast<TKTStatus>(N / 3 % 3), 45000.0 + N / 7.0);
  }
  for (const bool Filtered : {false, true}) {
    const TKTItemType Type = Filtered ? itBug : itAll;
    const std::string Url =
        ItemsPageUrl(Software, Version) + (Filtered ? "&ItemType=" + std::to_string(itBug) : "");
    const std::string Whole = BuildItemsPage(Software, Version, Type);
    ASSERT_EQ(0u, RestNumber(Whole));
    const TFakeAnswer First = FEngine->Issue(Url);
    const std::uint64_t Number = RestNumber(First.Body);
    ASSERT_NE(0u, Number);
    const TFakeAnswer Rest = FEngine->Issue(PageRestUrl(Number));
    ASSERT_TRUE(Rest.Handled);
    EXPECT_EQ("text/html", Rest.MimeType);

    std::string Joined = First.Body;
    const std::string Attribute = PageRestAttribute(Number);
    Joined.erase(Joined.find(Attribute), Attribute.size());
    // After the last entry of the first screen.
    std::size_t End = Joined.find("<li ");
    for (std::size_t Entry = 0; Entry < FirstScreenEntries; ++Entry)
      End = Joined.find("</li>", End) + 5;
    EXPECT_EQ(std::string::npos, Joined.find("<li ", End));
    Joined.insert(End, Rest.Body);
    EXPECT_TRUE(Joined == Whole) << (Filtered ? "bugs" : "all types");

    // Given once: asked again, there is nothing (the page then reads itself again).
    const TFakeAnswer Again = FEngine->Issue(PageRestUrl(Number));
    EXPECT_TRUE(Again.Handled);
    EXPECT_EQ("", Again.Body);
  }

  // A page built meanwhile has its own rest; the older page's is gone.
  const std::uint64_t Older = RestNumber(FEngine->Issue(ItemsPageUrl(Software, Version)).Body);
  const std::uint64_t Newer = RestNumber(FEngine->Issue(ItemsPageUrl(Software, Version)).Body);
  EXPECT_EQ("", FEngine->Issue(PageRestUrl(Older)).Body);
  EXPECT_NE("", FEngine->Issue(PageRestUrl(Newer)).Body);

  // A list that fits the first screen comes whole.
  const std::int32_t Short = AddVersion(Software, "2.0", "Short");
  for (std::size_t N = 0; N < FirstScreenEntries; ++N) AddItem(Software, Short, itNeed, "one");
  EXPECT_EQ(BuildItemsPage(Software, Short, itAll),
            FEngine->Issue(ItemsPageUrl(Software, Short)).Body);
}

// The search results' first screen ends inside a version's list of items; the rest joined on
// there gives the page sent whole, line breaks and all, across versions and products.
TEST_F(PageRestTest, TheSearchResultsFirstScreenAndItsRestMakeTheWholePage) {
  const char* const Notes[] = {"", "lone LF\nand CR\r", "a < b & \"c\"", "CR LF\r\nend"};
  int N = 0;
  for (const char* Name : {"First", "Second", "Third"}) {
    const std::int32_t Software = AddSoftware(Name);
    for (const char* Number : {"1.0", "2.0"}) {
      const std::int32_t Version = AddVersion(Software, Number, "needle release");
      for (int Item = 0; Item < 25; ++Item, ++N)
        AddItem(Software, Version, static_cast<TKTItemType>(N % 3), "needle " + std::to_string(N),
                Notes[N % 4]);
    }
  }
  const std::string Whole = BuildSearchPage("needle");
  ASSERT_EQ(0u, RestNumber(Whole));
  const TFakeAnswer First = FEngine->Issue(SearchPageUrl("needle"));
  const std::uint64_t Number = RestNumber(First.Body);
  ASSERT_NE(0u, Number);
  const TFakeAnswer Rest = FEngine->Issue(PageRestUrl(Number));
  ASSERT_TRUE(Rest.Handled);

  std::string Joined = First.Body;
  const std::string Attribute = PageRestAttribute(Number);
  Joined.erase(Joined.find(Attribute), Attribute.size());
  std::size_t End = 0;
  for (std::size_t Entry = 0; Entry < FirstScreenEntries; ++Entry)
    End = Joined.find("</li>", End) + 5;
  EXPECT_EQ(std::string::npos, Joined.find("<li>", End));
  Joined.insert(End, Rest.Body);
  EXPECT_TRUE(Joined == Whole);

  // Results that fit the first screen come whole.
  const std::string Few = "needle 7";
  EXPECT_EQ(BuildSearchPage(Few), FEngine->Issue(SearchPageUrl(Few)).Body);
}

// More results than the page shows: all are counted, the first are shown, and it says so.
TEST_F(PageRestTest, TheSearchResultsPastTheLimitAreCountedNotShown) {
  const std::int32_t Software = AddSoftware("Product");
  const std::int32_t Version = AddVersion(Software, "1.0", "First");
  const std::size_t Count = SearchPageItemLimit + 5;
  GlobalDataBase->ExecSQL(
      "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < " +
      std::to_string(Count) +
      ") INSERT INTO Items (SoftwareID, VersionID, SortDescription, Notes, ItemType, Status) "
      "SELECT " +
      std::to_string(Software) + ", " + std::to_string(Version) +
      ", 'needle ' || I, '', 0, 0 FROM N");
  const std::string Whole = BuildSearchPage("needle");
  EXPECT_NE(std::string::npos,
            Whole.find(std::to_string(Count) + " items, 0 versions, 0 products match. The first " +
                       std::to_string(SearchPageItemLimit) + " items are shown"));
  std::size_t Entries = 0;
  for (std::size_t At = Whole.find("SearchHit"); At != std::string::npos;
       At = Whole.find("SearchHit", At + 1))
    ++Entries;
  EXPECT_EQ(Entries, SearchPageItemLimit);
}

// The rest belongs to the page's load: the undo bar's step still waits for the list that
// answers the delete.
TEST_F(PageRestTest, AskingForTheRestLeavesTheUndoBarsStep) {
  const std::int32_t Software = AddSoftware("Product");
  const std::int32_t Version = AddVersion(Software, "1.0", "First");
  for (std::size_t N = 0; N <= FirstScreenEntries; ++N) AddItem(Software, Version, itNeed, "one");
  const std::uint64_t Number = RestNumber(FEngine->Issue(ItemsPageUrl(Software, Version)).Body);
  FHandle.UndoBar.Keep(ItemsPageUrl(Software, Version), 7);
  FEngine->Issue(PageRestUrl(Number));
  EXPECT_EQ(7u, FHandle.UndoBar.Take(ItemsPageUrl(Software, Version)));
}

}  // namespace
