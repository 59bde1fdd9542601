/*
 * Builds the search results page. DataStore().Search returns the matches as indexes and rows over
 * a snapshot. TResultWriter regroups them by product and version in ID order and writes the HTML,
 * and BuildSearchPage fills the Search.html template with it. At most SearchPageItemLimit items
 * are listed. With a TKCPageRest, the markup after the first FirstScreenEntries items is kept
 * there for the page's script rather than sent. A number search that finds exactly one item
 * answers with a redirect to that item.
 */
#include "browser/SearchPage.h"

#include <map>
#include <stdexcept>
#include <vector>

#include "base/HtmlText.h"
#include "base/ProgramDir.h"
#include "browser/CommandUrls.h"
#include "browser/PageBuilders.h"
#include "browser/PageRest.h"
#include "browser/PageTemplate.h"
#include "browser/PageWriter.h"
#include "data/Store.h"

namespace {

// Text escaped, with each word the query matched inside <mark>.
void AppendMarked(std::string& Out, std::string_view Text, const TKTSearchQuery& Query) {
  // Done follows the end of the last mark. For example, "Fix bug" with the mark (4,7) writes "Fix
  // ", then <mark>bug</mark>, then the empty tail.
  std::size_t Done = 0;
  for (const auto& [Begin, End] : SearchMarks(Text, Query)) {
    AppendHtmlText(Out, Text.substr(Done, Begin - Done));
    Out.append("<mark>");
    AppendHtmlText(Out, Text.substr(Begin, End - Begin));
    Out.append("</mark>");
    Done = End;
  }
  AppendHtmlText(Out, Text.substr(Done));
}

// The hits of one version, and whether the version itself matched.
struct TVersionGroup {
  bool Matched = false;
  // The items are pointers into the TKTSearchResult, so a group must not outlive the result it was
  // built from.
  std::vector<const TKTSearchItem*> Items;
};

struct TProductGroup {
  // A product appears when it matched or when one of its versions or items did; Matched alone
  // decides whether its notes are shown.
  bool Matched = false;
  std::map<std::int32_t, TVersionGroup> Versions;
};

// Holds references into the result and its snapshot. Write moves FOut out, so it is called once
// per writer, and Cut is read after it.
class TResultWriter {
 public:
  explicit TResultWriter(const TKTSearchResult& Result)
      : FResult(Result), FData(*Result.Snapshot), FQuery(Result.Query) {}

  std::string Write() {
    std::map<std::int32_t, TProductGroup> Products;
    // Results are gathered into maps first, so the output follows software ID and version ID order
    // rather than result order.
    for (const std::size_t Index : FResult.Softwares)
      Products[FData.Softwares[Index].ID].Matched = true;
    for (const std::size_t Index : FResult.Versions) {
      const TKTSearchVersion& Row = FData.Versions[Index];
      // Indexing a map creates the entry, so a matched version also brings in its product, with
      // that product's Matched left false.
      Products[Row.SoftwareID].Versions[Row.Version.ID].Matched = true;
    }
    // Only the first SearchPageItemLimit items are grouped; for example, 1500 results list 1000.
    const std::size_t Shown = std::min(FResult.Items.size(), SearchPageItemLimit);
    for (std::size_t Number = 0; Number < Shown; ++Number) {
      const TKTSearchItem& Row = FResult.Items[Number];
      Products[Row.SoftwareID].Versions[Row.VersionID].Items.push_back(&Row);
    }
    // A cut is needed only when more than FirstScreenEntries (60) items are shown; with exactly
    // 60, none is made.
    FMore = Shown > FirstScreenEntries;
    for (const auto& [SoftwareID, Group] : Products) WriteProduct(SoftwareID, Group);
    return std::move(FOut);
  }

  // Where the first screen ends: after its last item, inside that item's version's list;
  // npos when every result fits it.
  std::size_t Cut() const { return FCut; }

 private:
  void WriteProduct(std::int32_t SoftwareID, const TProductGroup& Group) {
    // A software missing from the snapshot gives a heading with an empty name and no notes.
    const TKTSoftware* Software = FData.FindSoftware(SoftwareID);
    FOut.append("<section class=\"SearchProduct\"><h2><a href=\"");
    AppendHtmlText(FOut, VersionsPageUrl(SoftwareID));
    FOut.append("\">");
    AppendMarked(FOut, Software ? std::string_view(Software->SoftwareName) : "", FQuery);
    FOut.append("</a></h2>");
    // Product notes appear only when the product itself matched, not when it is present only
    // because of its versions or items.
    if (Group.Matched && Software && !Software->Notes.empty()) {
      FOut.append("<p class=\"Notes\">");
      AppendMarked(FOut, Software->Notes, FQuery);
      FOut.append("</p>");
    }
    for (const auto& [VersionID, Version] : Group.Versions)
      WriteVersion(SoftwareID, VersionID, Version);
    FOut.append("</section>\r\n");
  }

  void WriteVersion(std::int32_t SoftwareID, std::int32_t VersionID, const TVersionGroup& Group) {
    const TKTSearchVersion* Row = FData.FindVersion(VersionID);
    FOut.append("<section class=\"SearchVersion\"><h3><a href=\"");
    AppendHtmlText(FOut, ItemsPageUrl(SoftwareID, VersionID));
    FOut.append("\"><span class=\"VersionString\">");
    AppendMarked(FOut, Row ? std::string_view(Row->Version.VersionString) : "", FQuery);
    FOut.append("</span> <span class=\"VersionName\">");
    AppendMarked(FOut, Row ? std::string_view(Row->Version.VersionName) : "", FQuery);
    FOut.append("</span></a></h3>");
    // A version that matched but has no item hits gets only its heading.
    if (!Group.Items.empty()) {
      FOut.append("<ul class=\"SearchItems\">");
      for (const TKTSearchItem* Item : Group.Items) WriteItem(*Item);
      FOut.append("</ul>");
    }
    FOut.append("</section>\r\n");
  }

  void WriteItem(const TKTSearchItem& Row) {
    const TKTItem& Item = Row.Item;
    FOut.append("<li><a class=\"SearchHit\" href=\"");
    AppendHtmlText(FOut, ItemOnPageUrl(Row.SoftwareID, Row.VersionID, Item.ID));
    FOut.append("\"><span class=\"Number\">#");
    FOut.append(std::to_string(Item.ID));
    FOut.append("</span> <span class=\"ItemType\">");
    FOut.append(ItemTypeIcon(Item.ItemType));
    FOut.append(ItemTypeCaption(Item.ItemType));
    FOut.append("</span> <span class=\"SortDescription\">");
    AppendMarked(FOut, Item.SortDescription, FQuery);
    FOut.append("</span> <span class=\"Status\">");
    FOut.append(StatusCaption(Item.Status));
    FOut.append("</span>");
    if (!Item.Notes.empty()) {
      FOut.append("<span class=\"Notes\">");
      AppendMarked(FOut, Item.Notes, FQuery);
      FOut.append("</span>");
    }
    FOut.append("</a></li>");
    // Items are counted across all versions, and the cut falls right after the 60th item's closing
    // tag. With 61 items, the rest starts with the 61st item's <li> inside the same list. FWritten
    // advances only when a cut is needed.
    if (FMore && ++FWritten == FirstScreenEntries) FCut = FOut.size();
  }

  const TKTSearchResult& FResult;
  const TKTSearchSnapshot& FData;
  const TKTSearchQuery& FQuery;
  std::string FOut;
  bool FMore = false;
  std::size_t FWritten = 0;
  std::size_t FCut = std::string::npos;
};

// Plural(1, "item", "items") gives "1 item"; a count of 0 gives "0 items".
std::string Plural(std::size_t Count, const char* One, const char* Many) {
  return std::to_string(Count) + " " + (Count == 1 ? One : Many);
}

std::string Summary(const TKTSearchResult& Result) {
  if (Result.Empty()) {
    return Result.Query.HasFilters()
               ? "Nothing matches. Remove a filter (type:, status:, version:, product:) or a "
                 "word to find more."
               : "Nothing matches. Try fewer or shorter words.";
  }
  // ItemCount counts every matching item, not just the listed ones, so 1500 matches give "1500
  // items, …" while only 1000 are listed.
  std::string Text = Plural(Result.ItemCount, "item", "items") + ", " +
                     Plural(Result.Versions.size(), "version", "versions") + ", " +
                     Plural(Result.Softwares.size(), "product", "products") + " match.";
  if (Result.ItemCount > SearchPageItemLimit) {
    Text += " The first " + std::to_string(SearchPageItemLimit) +
            " items are shown: add words or filters to narrow the search.";
  }
  return Text;
}

}  // namespace

std::string BuildSearchPage(const std::string& Query) {
  return BuildSearchPage(Query, InterfacesDir(), nullptr);
}

std::string BuildSearchPage(const std::string& Query, const std::string& Folder) {
  return BuildSearchPage(Query, Folder, nullptr);
}

std::string BuildSearchPage(const std::string& Query, TKCPageRest* Rest) {
  return BuildSearchPage(Query, InterfacesDir(), Rest);
}

std::string BuildSearchPage(const std::string& Query, const std::string& Folder,
                            TKCPageRest* Rest) {
  // The template is read first, so a missing Search.html throws before any search runs.
  const std::string Template = ReadTemplate(Folder + "Search.html");
  const TKTSearchResult Result = DataStore().Search(Query, SearchPageItemLimit);
  // An item asked for by number ("#10") and found opens at once, in place of its results
  // page, so that going back does not come here again.
  if (!Result.Query.ItemIDs.empty() && Result.ItemCount == 1) {
    const TKTSearchItem& Row = Result.Items.front();
    return "<!DOCTYPE html>\r\n<meta charset=\"utf-8\"><script>location.replace(\"" +
           ItemOnPageUrl(Row.SoftwareID, Row.VersionID, Row.Item.ID) + "\")</script>";
  }
  std::string QueryText;
  // The query is escaped for the page; the raw text was what went to Search above.
  AppendHtmlText(QueryText, Query);
  TResultWriter Writer(Result);
  std::string Results = Writer.Write();
  // Many results show their first screen at once: the rest, from inside the list the first
  // screen ends in, waits for the page's script, which joins it on where it was cut.
  std::string RestAttribute;
  // Without {ResultsRest} the page could not ask for the rest, so the list is cut only when the
  // template has it.
  if (Rest != nullptr && Writer.Cut() != std::string::npos &&
      Template.find("{ResultsRest}") != std::string::npos) {
    RestAttribute = PageRestAttribute(
        Rest->Keep(NormalizeLineBreaks(std::string_view(Results).substr(Writer.Cut()))));
    // The list is truncated after the rest was copied out, since substr reads from Results.
    Results.resize(Writer.Cut());
  }
  // The order of these placeholders does not matter, because FillTemplate sorts them by their
  // position in the template.
  return FillTemplate(Template, {{"{Query}", std::move(QueryText)},
                                 {"{Summary}", Summary(Result)},
                                 {"{ResultsRest}", std::move(RestAttribute)},
                                 {"{Results}", std::move(Results)}});
}
