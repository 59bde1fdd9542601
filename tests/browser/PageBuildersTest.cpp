/*
 * Checks that the page builders turn stored software, version and item rows into HTML. They fill
 * template placeholders, escape stored text, turn every line break into CR LF and format
 * day-number times. The PageBuildersTest fixture extends BrowserTest with a templates folder; each
 * test writes its own Versions.html or Items.html there and passes that folder to
 * BuildVersionsPage or BuildItemsPage, so the output depends only on that template and the rows
 * added through AddSoftware, AddVersion and AddItem. Free tests cover NormalizeLineBreaks,
 * FillTemplate and the date formatting directly. The last two tests read the real pages and script
 * beside the program.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <filesystem>
#include <regex>
#include <stdexcept>

#include "base/ProgramDir.h"
#include "browser/CommandUrls.h"
#include "browser/DateTimeText.h"
#include "browser/PageBuilders.h"
#include "browser/PageTemplate.h"
#include "data/sqlite/DataBase.h"
#include "support/BrowserTestSupport.h"
#include "support/ForeignWrite.h"

namespace {

// In the C locale the short date is %m/%d/%y and the long time %H:%M:%S.
// 45000.5 is 15 March 2023 12:00, 45001.25 is 16 March 2023 06:00.
const std::string VersionEntry1 =
    "<li title=\"Start time: 03/15/23 12:00:00End time: 03/16/23 06:00:00\" "
    "ondblclick=\"ListItems(1)\" onclick=\"SelectedVersion(1)\" id=\"Version1\" "
    "data-start=\"45000.5\">"
    "<div class=\"VersionString\">1.0</div><div class=\"VersionName\">First</div>"
    "<div class=\"Status\">Processing<img src=\"files://Res/res/process.png\" /></div>"
    "<div class=\"Progress\"><span class=\"Counts\">Needs 0, bugs 0, fixed 0</span>"
    "<progress max=\"1\" value=\"0\"></progress><span class=\"Figure\">0 of 0</span></div></li>";

// Fixture whose tests each build pages from a template they wrote themselves instead of the
// program's own pages.
class PageBuildersTest : public BrowserTest {
 protected:
  // The base setup runs first, then the templates folder is made from FFolder; create_directory
  // returns false rather than throwing when the folder already exists.
  void SetUp() override {
    BrowserTest::SetUp();
    FTemplates = FFolder + "templates/";
    std::filesystem::create_directory(FTemplates);
  }
  // Writes one template under the name the builder looks up, so the test fixes the exact text the
  // expected page is compared with.
  void Template(const std::string& Name, const std::string& Text) {
    WriteFile(FTemplates + Name, Text);
  }
  // Ends with a slash because template names and the builders' lookups are appended to it
  // directly.
  std::string FTemplates;
};

// The IDs are asserted to be 1 and 2 because the expected markup hard-codes them in ListItems,
// SelectedVersion and the element ids.
TEST_F(PageBuildersTest, VersionsPageMarkupAndLineBreaks) {
  ASSERT_EQ(AddSoftware("Alpha"), 1);
  ASSERT_EQ(AddVersion(1, "1.0", "First", stProcessing), 1);
  ASSERT_EQ(AddVersion(1, "2.0", "Second", stFinished, 45002.0, 45003.0), 2);
  // Lone CR, lone LF and CR LF all come out as CR LF.
  Template("Versions.html", "<p>{SoftwareName}</p>\r<i>{SoftwareID}</i>\n<ul>{VersionList}</ul>");
  // The first version keeps AddVersion's default times, shown in VersionEntry1. The second has
  // times at exact midnight, so its title has dates only and data-start prints 45002 with no
  // fraction. Each entry is followed by a blank line, and the whole page ends with CR LF.
  EXPECT_EQ(BuildVersionsPage(1, FTemplates),
            "<p>Alpha</p>\r\n<i>1</i>\r\n<ul>" + VersionEntry1 +
                "\r\n\r\n"
                "<li title=\"Start time: 03/17/23End time: 03/18/23\" "
                "ondblclick=\"ListItems(2)\" onclick=\"SelectedVersion(2)\" id=\"Version2\" "
                "data-start=\"45002\">"
                "<div class=\"VersionString\">2.0</div><div class=\"VersionName\">Second</div>"
                "<div class=\"Status\">Finished<img src=\"files://Res/res/done.png\" /></div>"
                "<div class=\"Progress\"><span class=\"Counts\">Needs 0, bugs 0, fixed 0</span>"
                "<progress max=\"1\" value=\"0\"></progress><span class=\"Figure\">0 of 0"
                "</span></div></li>\r\n\r\n</ul>\r\n");
}

// Each version's counts come from its own items only, whatever their type and status; the
// software's status and notes head the page.
TEST_F(PageBuildersTest, VersionsPageShowsCountsProgressAndTheSoftwareHead) {
  const std::int32_t Software = AddSoftware("Alpha");
  const std::int32_t Other = AddSoftware("Beta");
  const std::int32_t Busy = AddVersion(Software, "1.0", "Busy");
  const std::int32_t Empty = AddVersion(Software, "2.0", "Empty");
  const std::int32_t Foreign = AddVersion(Other, "9.0", "Foreign");
  // Busy gets two needs, one bug and two fixed items, two of them finished. So it shows "Needs 2,
  // bugs 1, fixed 2", a progress bar of max 5 and value 2, and "2 of 5". Status does not decide
  // which count an item goes into.
  AddItem(Software, Busy, itNeed, "need done", "", stFinished);
  AddItem(Software, Busy, itNeed, "need open", "", stWaiting);
  AddItem(Software, Busy, itBug, "bug open", "", stProcessing);
  AddItem(Software, Busy, itFixed, "fixed done", "", stFinished);
  AddItem(Software, Busy, itFixed, "fixed open", "", stWaiting);
  AddItem(Other, Foreign, itBug, "elsewhere", "", stFinished);
  // WHERE ID=1 relies on Alpha being the first software added. The expected head shows status 1 as
  // Processing with its icon, and the notes with their angle brackets escaped.
  GlobalDataBase->ExecSQL("UPDATE software SET Status=1, Notes='Ships <soon>' WHERE ID=1");
  Template("Versions.html", "{SoftwareStatus}|{SoftwareNotes}|{VersionList}");
  const std::string Page = BuildVersionsPage(Software, FTemplates);
  EXPECT_TRUE(
      Page.starts_with("Processing<img src=\"files://Res/res/process.png\" />|"
                       "Ships &lt;soon&gt;|"))
      << Page;
  // Cuts one entry from its id attribute up to its closing </li>, so a check on one version cannot
  // match another's text; an absent id gives an empty string.
  const auto EntryOf = [&Page](std::int32_t ID) {
    const std::size_t Start = Page.find("id=\"Version" + std::to_string(ID) + "\"");
    return Start == std::string::npos ? std::string()
                                      : Page.substr(Start, Page.find("</li>", Start) - Start);
  };
  EXPECT_NE(EntryOf(Busy).find("Needs 2, bugs 1, fixed 2</span><progress max=\"5\" value=\"2\">"
                               "</progress><span class=\"Figure\">2 of 5</span>"),
            std::string::npos)
      << Page;
  // With no items the bar still gets max 1 rather than 0, while the figure reads "0 of 0".
  EXPECT_NE(EntryOf(Empty).find("<progress max=\"1\" value=\"0\"></progress><span "
                                "class=\"Figure\">0 of 0</span>"),
            std::string::npos)
      << Page;
  // Foreign belongs to the other software, so it has no entry on this page at all.
  EXPECT_EQ(EntryOf(Foreign), "");
}

// Software 42 was never added: the version list becomes the add prompt and the name is empty, yet
// the page is built rather than raising.
TEST_F(PageBuildersTest, VersionsPageWithoutVersions) {
  Template("Versions.html", "<ul>{VersionList}</ul>{SoftwareName}|");
  // A software that does not exist has no name and no versions.
  EXPECT_EQ(BuildVersionsPage(42, FTemplates),
            "<ul><li onclick=\"DisplayAddVersion()\">Have No data. Click here to Add</li></ul>|"
            "\r\n");
}

// Every stored field carries characters that must be escaped, and the version name holds a
// placeholder.
TEST_F(PageBuildersTest, StoredTextIsEscapedAndNeverTakenForAPlaceholder) {
  const std::int32_t Software = AddSoftware("A&B <Co>");
  AddVersion(Software, "<script>alert('x')</script>", "{SoftwareName} \"quoted\"", stWaiting);
  Template("Versions.html", "{VersionList}#{SoftwareName}#{SoftwareID}#{SoftwareID}");
  const std::string Page = BuildVersionsPage(Software, FTemplates);
  // Ampersand, angle brackets, apostrophe and double quote are all turned into entities. The
  // {SoftwareName} inside the stored name is left as text because values put into the page are not
  // searched again.
  EXPECT_NE(Page.find("<div class=\"VersionString\">&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"
                      "</div><div class=\"VersionName\">{SoftwareName} &quot;quoted&quot;</div>"),
            std::string::npos)
      << Page;
  // The template's own placeholder gets the name; only the first {SoftwareID} is replaced.
  EXPECT_TRUE(
      Page.ends_with("#A&amp;B &lt;Co&gt;#" + std::to_string(Software) + "#{SoftwareID}\r\n"))
      << Page;
  // No unescaped script tag survives anywhere in the page.
  EXPECT_EQ(Page.find("<script>"), std::string::npos);
}

// One item covers the whole entry layout: escaped short text, notes whose LF becomes CR LF, and
// the six buttons that change the item's type or status.
TEST_F(PageBuildersTest, ItemsPageMarkup) {
  ASSERT_EQ(AddSoftware("Alpha"), 1);
  ASSERT_EQ(AddVersion(1, "1.0", "First & best"), 1);
  ASSERT_EQ(AddItem(1, 1, itBug, "Crash <on> start", "line one\nline two", stFinished, 45000.0), 1);
  Template("Items.html",
           "{SoftwareName}|{VersionName}|{SoftwareID}|{VersionID}\n<ul>{ItemsList}</ul>\n");
  // The heading placeholders become links built from CommandUrls. The created time 45000.0 is
  // midnight, so the title shows the date alone, and data-type and data-status carry the stored
  // numbers 1 and 2.
  EXPECT_EQ(
      BuildItemsPage(1, 1, itAll, FTemplates),
      "<a href=\"client://Ordwell/GetSoftwareVersion?SoftwareID=1\">Alpha</a>|"
      "<a href=\"client://Ordwell/GetSoftwareVersionItem?SoftwareID=1&VersionID=1\">"
      "1.0 First &amp; best</a>|1|1\r\n"
      "<ul><li title=\"Created time: 03/15/23\" onclick=\"SelectedItem(1)\" id=\"Items1\" "
      "data-type=\"1\" data-status=\"2\" data-created=\"45000\" >"
      "<div class=\"Itemheader\"><div class=\"ItemID\">#1</div><div class=\"ItemType\">"
      "<img src=\"files://Res/res/bug.png\" />Bug</div>"
      "<div class=\"SortDescription\">Crash &lt;on&gt; start</div>"
      "<div class=\"Status\">Finished<img src=\"files://Res/res/done.png\" /></div></div>"
      "<div style=\"clear:left\"></div><div class=\"ItemDesHiden\"><div class=\"DesLeft\">"
      "line one\r\nline two</div><div class=\"DesControl\">"
      "<button onclick=\"MakeNeed(1)\" title=\"make this item as a need\">N</button>"
      "<button onclick=\"MakeBug(1)\" title=\"make this item as a bug\">B</button>"
      "<button onclick=\"MakeFixed(1)\" title=\"make this item as a fixed\">F</button>"
      "<button onclick=\"MakeProcessing(1)\" title=\"turn this item to processing\">P</button>"
      "<button onclick=\"MakeWaiting(1)\" title=\"turn this item to waiting \">W</button>"
      "<button onclick=\"MakeFinished(1)\" title=\"turn this item to finished\">Fi</button>"
      "</div></div><div style=\"clear:left\"></div></li>\r\n\r\n</ul>\r\n");
}

// The heading names the version by number and name, by either alone when the other is empty,
// and by nothing for a version of another software.
TEST_F(PageBuildersTest, ItemsPageHeadingIsTheVersionsNumberAndName) {
  // Each case adds a new version and builds the page for Alpha, even when the version belongs to
  // Beta.
  const std::int32_t Software = AddSoftware("Alpha");
  const std::int32_t Other = AddSoftware("Beta");
  Template("Items.html", "{VersionName}");
  const struct {
    std::int32_t Owner;
    const char* Number;
    const char* Name;
    const char* Heading;
  } Cases[] = {
      {Software, "1.2.0", "Spring release", "1.2.0 Spring release"},
      {Software, "2.0", "", "2.0"},
      {Software, "", "Unnumbered <draft>", "Unnumbered &lt;draft&gt;"},
      {Other, "9.9", "Elsewhere", ""},
  };
  for (const auto& Case : Cases) {
    const std::int32_t Version = AddVersion(Case.Owner, Case.Number, Case.Name);
    // The link is present in every case, with an empty text for the other software's version; the
    // expected href comes from ItemsPageUrl, so a URL change is checked elsewhere.
    EXPECT_EQ(BuildItemsPage(Software, Version, itAll, FTemplates),
              "<a href=\"" + ItemsPageUrl(Software, Version) + "\">" + Case.Heading + "</a>\r\n")
        << Case.Heading;
  }
}

TEST_F(PageBuildersTest, ItemsPageFiltersByType) {
  const std::int32_t Software = AddSoftware("Alpha");
  const std::int32_t Version = AddVersion(Software, "1.0", "First");
  const std::int32_t Need = AddItem(Software, Version, itNeed, "need");
  const std::int32_t Bug = AddItem(Software, Version, itBug, "bug");
  const std::int32_t Fixed = AddItem(Software, Version, itFixed, "fixed");
  // Elsewhere is on a second version of the same software, so it shows that the list is limited to
  // the requested version and not only to the software.
  const std::int32_t Elsewhere = AddItem(Software, AddVersion(Software, "2", "x"), itBug, "no");
  Template("Items.html", "{ItemsList}");
  const auto Has = [](const std::string& Page, std::int32_t ID) {
    return Page.find("id=\"Items" + std::to_string(ID) + "\"") != std::string::npos;
  };
  const std::string All = BuildItemsPage(Software, Version, itAll, FTemplates);
  EXPECT_TRUE(Has(All, Need) && Has(All, Bug) && Has(All, Fixed));
  EXPECT_FALSE(Has(All, Elsewhere));
  const std::string Bugs = BuildItemsPage(Software, Version, itBug, FTemplates);
  EXPECT_TRUE(Has(Bugs, Bug));
  EXPECT_FALSE(Has(Bugs, Need) || Has(Bugs, Fixed) || Has(Bugs, Elsewhere));
  // Version 999 does not exist; since the template is only {ItemsList}, the page is the add prompt
  // plus the final CR LF.
  EXPECT_EQ(BuildItemsPage(Software, 999, itAll, FTemplates),
            "<li onclick=\"DisplayAddItems()\">Have No data. Click here to Add</li>\r\n");
}

// An item another tool stored with the type 1.0 and the status 2.0 is a finished bug on the
// items page, in its bug list and in its counts alike; one stored with 1.5 is in no type's
// list or count.
TEST_F(PageBuildersTest, ItemsPageTakesAWholeRealTypeForThatType) {
  const std::int32_t Software = AddSoftware("Alpha");
  const std::int32_t Version = AddVersion(Software, "1.0", "First");
  const std::int32_t Real = AddItem(Software, Version, itBug, "real bug");
  const std::int32_t Half = AddItem(Software, Version, itBug, "half");
  // Sets real values in both columns, written with the two columns named to ExecUntyped so they
  // are stored as given.
  ExecUntyped(FFolder + "ordwell.db", "Items", {"ItemType", "Status"},
              "UPDATE Items SET ItemType=1.0, Status=2.0 WHERE ID=" + std::to_string(Real) +
                  "; UPDATE Items SET ItemType=1.5 WHERE ID=" + std::to_string(Half));
  // {ItemCounts} comes first so each page can be checked to start with the count line.
  Template("Items.html", "{ItemCounts}|{ItemsList}");
  const auto Has = [](const std::string& Page, std::int32_t ID) {
    return Page.find("id=\"Items" + std::to_string(ID) + "\"") != std::string::npos;
  };
  const std::string All = BuildItemsPage(Software, Version, itAll, FTemplates);
  // The single 1 among the nine counts is Real, counted as a finished bug; Half adds to none of
  // them.
  EXPECT_EQ(0u, All.find("0 0 0 0 0 1 0 0 0|")) << All.substr(0, 40);
  // Unlike the counts, the unfiltered list still shows Half.
  EXPECT_TRUE(Has(All, Real) && Has(All, Half));
  const std::string Bugs = BuildItemsPage(Software, Version, itBug, FTemplates);
  // The counts are identical with the bug filter, so they are taken over the version's items
  // whatever type filter the list uses.
  EXPECT_EQ(0u, Bugs.find("0 0 0 0 0 1 0 0 0|")) << Bugs.substr(0, 40);
  EXPECT_TRUE(Has(Bugs, Real));
  EXPECT_FALSE(Has(Bugs, Half));
}

// Times that another program stored outside the years 1 to 9999 are shown as empty text on
// both pages; the first and the last day of that range keep their dates.
TEST_F(PageBuildersTest, TimesOutsideTheCalendarAreEmpty) {
  const std::int32_t Software = AddSoftware("Alpha");
  const std::int32_t Version = AddVersion(Software, "1.0", "First");
  AddItem(Software, Version, itBug, "bug");
  Template("Versions.html", "{VersionList}");
  Template("Items.html", "{ItemsList}");
  // Writes one stored value into the version's start and end times and the item's created time,
  // then returns the first title attribute of each page joined by "|".
  const auto Titles = [&](const std::string& Stored) {
    ExecOnFile(FFolder + "ordwell.db", "UPDATE versions SET StartTime = " + Stored +
                                           ", EndTime = " + Stored +
                                           "; UPDATE Items SET CreatedTime = " + Stored);
    const auto Title = [](const std::string& Page) {
      // Adding 7 skips past the opening title=" so the slice starts at the title's text.
      const std::size_t Start = Page.find("title=\"") + 7;
      return Page.substr(Start, Page.find('"', Start) - Start);
    };
    return Title(BuildVersionsPage(Software, FTemplates)) + "|" +
           Title(BuildItemsPage(Software, Version, itAll, FTemplates));
  };
  for (const char* Stored : TimesOutsideTheCalendar) {
    // An out-of-range time leaves its label with nothing after it, and the page is still built.
    EXPECT_EQ(Titles(Stored), "Start time: End time: |Created time: ") << Stored;
  }
  // A midnight value shows only the date, and year 1 prints as 01 under %y.
  EXPECT_EQ(Titles("-693593.0"), "Start time: 01/01/01End time: 01/01/01|Created time: 01/01/01");
  EXPECT_EQ(Titles("2958465.5"),
            "Start time: 12/31/99 12:00:00End time: 12/31/99 12:00:00|"
            "Created time: 12/31/99 12:00:00");
}

TEST_F(PageBuildersTest, TemplateTextIsReadAsUtf8) {
  // A byte-order mark is dropped, an ill-formed byte becomes U+FFFD.
  Template("Versions.html", "\xEF\xBB\xBF<h1>caf\xC3\xA9 \xFF</h1>");
  // The template has no placeholders, so any software ID gives the same page.
  EXPECT_EQ(BuildVersionsPage(1, FTemplates), "<h1>caf\xC3\xA9 \xEF\xBF\xBD</h1>\r\n");
}

// No template was written into the folder, so both builders must raise rather than return an empty
// page.
TEST_F(PageBuildersTest, MissingTemplateRaises) {
  EXPECT_THROW(BuildVersionsPage(1, FTemplates), std::runtime_error);
  EXPECT_THROW(BuildItemsPage(1, 1, itAll, FTemplates), std::runtime_error);
}

TEST(NormalizeLineBreaksTest, EveryBreakBecomesCrLf) {
  // Empty input gets no break added, while any other text ends with CR LF.
  EXPECT_EQ(NormalizeLineBreaks(""), "");
  EXPECT_EQ(NormalizeLineBreaks("a"), "a\r\n");
  EXPECT_EQ(NormalizeLineBreaks("a\r\n"), "a\r\n");
  // Each lone LF and lone CR counts as its own break, so "\n\r" is two breaks, not one reversed
  // pair.
  EXPECT_EQ(NormalizeLineBreaks("a\n\rb"), "a\r\n\r\nb\r\n");
  EXPECT_EQ(NormalizeLineBreaks("a\r\rb\n\n"), "a\r\n\r\nb\r\n\r\n");
  EXPECT_EQ(NormalizeLineBreaks("\r\n"), "\r\n");
}

TEST(FillTemplateTest, FirstOccurrenceOnlyAndValuesNeverSearched) {
  // Placeholders are found in the template, not in the growing result. The first {X} at position 3
  // gets "x", {Y} gets the literal "{X}", and the third {X} is left alone.
  EXPECT_EQ(FillTemplate("{Y}{X}{X}", {{"{X}", "x"}, {"{Y}", "{X}"}}), "{X}x{X}\r\n");
  EXPECT_EQ(FillTemplate("none", {{"{X}", "x"}}), "none\r\n");
  // Breaks are normalised across the joins: a value's CR and the template's LF are one break.
  EXPECT_EQ(FillTemplate("a{X}\nb", {{"{X}", "1\r"}}), "a1\r\nb\r\n");
  EXPECT_EQ(FillTemplate("a\r{X}b", {{"{X}", "\n1"}}), "a\r\n1b\r\n");
  // The value's CR and the template's CR LF stay two breaks, because the CR is not followed by LF.
  EXPECT_EQ(FillTemplate("a{X}\r\nb", {{"{X}", "1\r"}}), "a1\r\n\r\nb\r\n");
}

TEST(DateTimeTextTest, DateAloneAtExactlyMidnight) {
  EXPECT_EQ(DateTimeText(45000.0), "03/15/23");
  // One second past midnight is enough to add the time part.
  EXPECT_EQ(DateTimeText(45000.0 + 1.0 / 86400), "03/15/23 00:00:01");
  // Day 0 is 30 December 1899, so %y prints 99.
  EXPECT_EQ(DateTimeText(0.0), "12/30/99");
}

// Formats taken apart once must write what strftime writes, in every locale installed; a
// conversion they do not know goes through strftime itself.
TEST(DateTimeTextTest, FormatsWriteWhatStrftimeWrites) {
  // The list mixes literal text, padded and unpadded fields, compound conversions, E-modified ones
  // and a lone %, covering both the prepared parts and the strftime fallback.
  const char* const Formats[] = {"%m/%d/%y", "%d.%m.%Y",    "%e %m %Y%%",   "%r",          "%T",
                                 "%D %R",    "%I:%M:%S %p", "%H.%M.%S%n%t", "%A %d %B %Y", "%Ey %x",
                                 "%"};
  // Year 1 and 999 (no padding), noon and midnight (12 on the 12-hour clock), one in the
  // afternoon, the last second of a day.
  const double Times[] = {-693593.25,
                          -328717.5,
                          45000.5,
                          45000.0 + 1.0 / 86400,
                          45000.0 + 13.0 / 24,
                          2958465.0 + 86399.0 / 86400,
                          45000.0};
  // The current locale name is copied because the pointer setlocale returns may be overwritten by
  // the next call.
  const std::string Saved = std::setlocale(LC_ALL, nullptr);
  for (const char* Locale : {"C", "en_US.UTF-8"}) {
    // A locale that is not installed is skipped rather than failing the test.
    if (std::setlocale(LC_ALL, Locale) == nullptr) continue;
    for (const char* Format : Formats) {
      // The same format is given for the date and the time, so a non-midnight text is the strftime
      // output twice, joined by a space.
      const TKTDateTimeFormat Formatter(Format, Format);
      std::string Buffer;
      for (const double Time : Times) {
        const std::tm Broken = *OleDateToTm(Time);
        char Text[128];
        // Part takes strftime's returned length, so the expectation is exactly what was written
        // into the buffer.
        const std::string Part(Text, std::strftime(Text, sizeof Text, Format, &Broken));
        const bool Midnight = Broken.tm_hour == 0 && Broken.tm_min == 0 && Broken.tm_sec == 0;
        EXPECT_EQ(Formatter.Text(Time, Buffer), Midnight ? Part : Part + " " + Part)
            << Locale << " " << Format << " " << Time;
      }
    }
  }
  // Restores the saved locale so later tests format in it again.
  std::setlocale(LC_ALL, Saved.c_str());
}

// The real pages beside the program, as the handlers serve them.
TEST_F(PageBuildersTest, RealTemplatesFillEveryPlaceholder) {
  // BuildVersionsPage and BuildItemsPage are called without a folder here, so they use the real
  // templates.
  const std::int32_t Software = AddSoftware("Alpha");
  const std::int32_t Version = AddVersion(Software, "1.0", "First");
  AddItem(Software, Version, itNeed, "thing");
  const std::regex Placeholder("\\{[A-Za-z]+\\}");
  for (const std::string& Page :
       {BuildVersionsPage(Software), BuildItemsPage(Software, Version, itAll)}) {
    EXPECT_NE(Page.find("<meta charset=\"utf-8\">"), std::string::npos);
    // Any brace-wrapped word left over would mean a placeholder in a real page has no value.
    EXPECT_FALSE(std::regex_search(Page, Placeholder)) << Page;
    // The first LF must directly follow a CR; a page with no break at all fails, since npos plus
    // one wraps to 0.
    EXPECT_EQ(Page.find('\n'), Page.find("\r\n") + 1);
  }
}

// What the pages ask of the program: the page functions, the two forms, absolute URLs.
TEST(InterfacesFilesTest, PagesProvideWhatTheProgramCalls) {
  const std::string Folder = InterfacesDir();
  const std::string Script = ReadFile(Folder + "ordwell.js");
  // These are the functions named in the onclick and ondblclick handlers the builders write.
  for (const char* Function :
       {"ListItems", "SelectedVersion", "DisplayAddVersion", "SelectedItem", "DisplayAddItems",
        "MakeNeed", "MakeBug", "MakeFixed", "MakeProcessing", "MakeWaiting", "MakeFinished"}) {
    EXPECT_NE(Script.find(std::string("function ") + Function + "("), std::string::npos)
        << Function;
  }
  const std::string Versions = ReadFile(Folder + "Versions.html");
  const std::string Items = ReadFile(Folder + "Items.html");
  EXPECT_NE(Versions.find("<form method=\"post\" action=\"client://Ordwell/AddVersion\""),
            std::string::npos);
  EXPECT_NE(Items.find("<form method=\"post\" action=\"client://Ordwell/AddItem\""),
            std::string::npos);
  // The field names the add forms post must match the names the program reads from them.
  for (const char* Field : {"edtVersionString", "edtVersionName", "rgStatus", "SoftwareID"}) {
    EXPECT_NE(Versions.find(std::string("name=\"") + Field + "\""), std::string::npos) << Field;
  }
  for (const char* Field :
       {"ItemType", "edtNotes", "edtSortDescription", "rgStatus", "SoftwareID", "VersionID"}) {
    EXPECT_NE(Items.find(std::string("name=\"") + Field + "\""), std::string::npos) << Field;
  }
  // Each placeholder must appear exactly once, because FillTemplate fills only its first
  // occurrence and would leave a second one raw.
  for (const char* Name : {"{SoftwareID}", "{VersionList}", "{SoftwareName}"}) {
    const std::size_t First = Versions.find(Name);
    EXPECT_NE(First, std::string::npos) << Name;
    EXPECT_EQ(Versions.find(Name, First + 1), std::string::npos) << Name;
  }
  for (const char* Name :
       {"{SoftwareID}", "{VersionID}", "{ItemsList}", "{SoftwareName}", "{VersionName}"}) {
    const std::size_t First = Items.find(Name);
    EXPECT_NE(First, std::string::npos) << Name;
    EXPECT_EQ(Items.find(Name, First + 1), std::string::npos) << Name;
  }
  // Captures every src, href and action value. Each must use one of the two URL schemes the pages
  // are served through, so no relative or outside link slips in.
  const std::regex Url("(?:src|href|action)=\"([^\"]*)\"");
  for (const char* Page : {"Index.html", "Versions.html", "Items.html"}) {
    const std::string Text = ReadFile(Folder + Page);
    EXPECT_NE(Text.find("<meta charset=\"utf-8\">"), std::string::npos) << Page;
    for (std::sregex_iterator It(Text.begin(), Text.end(), Url), End; It != End; ++It) {
      const std::string Target = (*It)[1];
      EXPECT_TRUE(Target.starts_with("files://Res/") || Target.starts_with("client://Ordwell/"))
          << Page << ": " << Target;
    }
  }
}

}  // namespace
