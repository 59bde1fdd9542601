#include "browser/PageBuilders.h"

#include <array>
#include <charconv>
#include <cstring>
#include <deque>
#include <map>
#include <stdexcept>
#include <vector>

#include "base/HtmlText.h"
#include "base/ProgramDir.h"
#include "base/Utf8Text.h"
#include "browser/CommandUrls.h"
#include "browser/DateTimeText.h"
#include "browser/PageRest.h"
#include "browser/PageTemplate.h"
#include "browser/PageWriter.h"
#include "browser/TextStore.h"
#include "data/Store.h"
#include "data/records/DeleteImpact.h"
#include "data/records/ReportHtml.h"

namespace {

// A time as a plain number, for the page script to sort by.
void AppendTimeNumber(TKTPageWriter& Out, double Value) {
  char Buffer[32];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  Out.append(std::string_view(Buffer, static_cast<std::size_t>(Result.ptr - Buffer)));
}

std::string NumberText(std::int32_t Value) {
  std::string Text;
  TKTPageWriter(Text).AppendNumber(Value);
  return Text;
}

// The counts of a version and a bar of its finished items out of all; a version without
// items shows an empty bar and "0 of 0".
void AppendProgress(TKTPageWriter& Out, const TKTVersionCounts& Counts) {
  Out.append("<div class=\"Progress\"><span class=\"Counts\">Needs ");
  Out.AppendNumber(Counts.Needs);
  Out.append(", bugs ");
  Out.AppendNumber(Counts.Bugs);
  Out.append(", fixed ");
  Out.AppendNumber(Counts.Fixed);
  Out.append("</span><progress max=\"");
  Out.AppendNumber(Counts.All > 0 ? Counts.All : 1);
  Out.append("\" value=\"");
  Out.AppendNumber(Counts.Finished);
  Out.append("\"></progress><span class=\"Figure\">");
  Out.AppendNumber(Counts.Finished);
  Out.append(" of ");
  Out.AppendNumber(Counts.All);
  Out.append("</span></div>");
}

// What every entry of a page writes the same way: its times in the locale's formats, read
// once, and the caption and icon of each status and item type.
class TPageTexts {
 public:
  TPageTexts() {
    for (int Value = 0; Value < 256; ++Value) {
      const auto Status = static_cast<TKTStatus>(Value);
      FStatus[Value] = StatusCaption(Status) + StatusIcon(Status);
      const auto ItemType = static_cast<TKTItemType>(Value);
      FItemType[Value] = ItemTypeIcon(ItemType) + ItemTypeCaption(ItemType);
    }
  }
  void AppendTime(TKTPageWriter& Out, TDateTime Value) {
    Out.AppendEscaped(FFormat.Text(Value, FBuffer));
  }
  std::string_view Status(TKTStatus Status) const { return FStatus[Status]; }
  std::string_view ItemType(TKTItemType ItemType) const { return FItemType[ItemType]; }

 private:
  TKTDateTimeFormat FFormat;
  std::string FBuffer;
  std::array<std::string, 256> FStatus, FItemType;
};

void AppendVersionEntry(TKTPageWriter& Out, TPageTexts& Texts, const TKTVersion& Version,
                        const TKTVersionCounts& Counts) {
  Out.append("<li title=\"Start time: ");
  Texts.AppendTime(Out, Version.StartTime);
  Out.append("End time: ");
  Texts.AppendTime(Out, Version.EndTime);
  Out.append("\" ondblclick=\"ListItems(");
  Out.AppendNumber(Version.ID);
  Out.append(")\" onclick=\"SelectedVersion(");
  Out.AppendNumber(Version.ID);
  Out.append(")\" id=\"Version");
  Out.AppendNumber(Version.ID);
  Out.append("\" data-start=\"");
  AppendTimeNumber(Out, Version.StartTime);
  // What the delete question adds about the items listed under the version: plain words and
  // digits, nothing to escape.
  AppendDeleteImpact(Out, "\" data-delete-note=\"", 0, Counts.All);
  Out.append("\"><div class=\"VersionString\">");
  Out.AppendEscaped(Version.VersionString);
  Out.append("</div><div class=\"VersionName\">");
  Out.AppendEscaped(Version.VersionName);
  Out.append("</div><div class=\"Status\">");
  Out.append(Texts.Status(Version.Status));
  Out.append("</div>");
  AppendProgress(Out, Counts);
  Out.append("</li>");
  Out.AppendText(EntrySeparator);
}

// The six type and status buttons, in the order of TKTItemAction; each page function asks
// for UpdateItemStatus with the action of its position.
void AppendItemButtons(TKTPageWriter& Out, std::string_view ID) {
  static constexpr std::string_view Pieces[][2] = {
      {"<button onclick=\"MakeNeed(", ")\" title=\"make this item as a need\">N</button>"},
      {"<button onclick=\"MakeBug(", ")\" title=\"make this item as a bug\">B</button>"},
      {"<button onclick=\"MakeFixed(", ")\" title=\"make this item as a fixed\">F</button>"},
      {"<button onclick=\"MakeProcessing(",
       ")\" title=\"turn this item to processing\">P</button>"},
      {"<button onclick=\"MakeWaiting(", ")\" title=\"turn this item to waiting \">W</button>"},
      {"<button onclick=\"MakeFinished(", ")\" title=\"turn this item to finished\">Fi</button>"},
  };
  for (const auto& Piece : Pieces) {
    Out.append(Piece[0]);
    Out.append(ID);
    Out.append(Piece[1]);
  }
}

void AppendItemEntry(TKTPageWriter& Out, TPageTexts& Texts, const TKTItemRow& Item) {
  // The ID is written nine times: its digits are made once.
  char Digits[16];
  const char* const DigitsEnd = std::to_chars(Digits, Digits + sizeof Digits, Item.ID).ptr;
  const std::string_view ID(Digits, static_cast<std::size_t>(DigitsEnd - Digits));
  Out.append("<li title=\"Created time: ");
  Texts.AppendTime(Out, Item.CreatedTime);
  Out.append("\" onclick=\"SelectedItem(");
  Out.append(ID);
  Out.append(")\" id=\"Items");
  Out.append(ID);
  // What the page filters and sorts by.
  Out.append("\" data-type=\"");
  Out.AppendNumber(Item.ItemType);
  Out.append("\" data-status=\"");
  Out.AppendNumber(Item.Status);
  Out.append("\" data-created=\"");
  AppendTimeNumber(Out, Item.CreatedTime);
  Out.append("\" ><div class=\"Itemheader\"><div class=\"ItemID\">#");
  Out.append(ID);
  Out.append("</div><div class=\"ItemType\">");
  Out.append(Texts.ItemType(Item.ItemType));
  Out.append("</div><div class=\"SortDescription\">");
  Out.AppendEscaped(Item.SortDescription);
  Out.append("</div><div class=\"Status\">");
  Out.append(Texts.Status(Item.Status));
  Out.append(
      "</div></div><div style=\"clear:left\"></div>"
      "<div class=\"ItemDesHiden\"><div class=\"DesLeft\">");
  Out.AppendEscaped(Item.Notes);
  Out.append("</div><div class=\"DesControl\">");
  AppendItemButtons(Out, ID);
  Out.append("</div></div><div style=\"clear:left\"></div></li>");
}

// The list's value: one entry per record, or EmptyEntry. The entries go straight into the
// page, so a long list is not held twice.
template <class TRecords, class TAppendEntry>
TKTPlaceholder ListPlaceholder(std::string_view Name, const TRecords& Records,
                               const char* EmptyEntry, TAppendEntry AppendEntry,
                               std::size_t SizeHint) {
  const auto Write = [&Records, EmptyEntry, AppendEntry](TKTPageWriter& Out) {
    if (Records.empty()) {
      Out.append(EmptyEntry);
      return;
    }
    TPageTexts Texts;
    for (const auto& Record : Records) AppendEntry(Out, Texts, Record);
  };
  return TKTPlaceholder(Name, Write, Records.empty() ? std::strlen(EmptyEntry) : SizeHint);
}

// The items page's one entry when the version has none.
constexpr const char* NoItemsEntry =
    "<li onclick=\"DisplayAddItems()\">Have No data. Click here to Add</li>";

// A version's items as its page lists them, their texts copied once into a store that never
// moves, so that 10,000 items take a few dozen allocations.
struct TItemList {
  TKTTextStore Texts;
  std::deque<TKTItemRow> Rows;  // their texts point into Texts; grown without copying
  TKTItemCounts Counts{};       // of the whole version, whatever the list shows

  // An item entry is about 900 bytes of markup plus its texts.
  std::size_t PageSizeHint() const { return Rows.size() * 1000 + Texts.Size(); }
};

TItemList ReadItemList(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType) {
  TItemList List;
  const auto Keep = [&List](const TKTItemRow& Row) {
    TKTItemRow& Kept = List.Rows.emplace_back(Row);
    Kept.SortDescription = List.Texts.Keep(Row.SortDescription);
    Kept.Notes = List.Texts.Keep(Row.Notes);
  };
  // A list of every item holds what the counts count: one pass over the rows gives both.
  if (ItemType == itAll) {
    List.Counts = DataStore().VisitAllItems(SoftwareID, VersionID, Keep);
  } else {
    DataStore().VisitItems(SoftwareID, VersionID, ItemType, Keep);
    List.Counts = DataStore().ItemCounts(SoftwareID, VersionID);
  }
  return List;
}

// The version's item counts for the page's filter buttons: the nine counts by type (need,
// bug, fixed) and within each by status (waiting, processing, finished), separated by blanks.
std::string ItemCountsText(const TKTItemCounts& Counts) {
  std::string Text;
  for (const auto& ByStatus : Counts) {
    for (const std::int32_t Count : ByStatus) {
      if (!Text.empty()) Text.push_back(' ');
      Text += std::to_string(Count);
    }
  }
  return Text;
}

// The software's other versions, as the choices of where to move items.
std::string MoveTargetOptions(const TKTVersions& Versions, std::int32_t VersionID) {
  std::string Out;
  for (const TKTVersion& Version : Versions) {
    if (Version.ID == VersionID) continue;
    Out.append("<option value=\"");
    Out += std::to_string(Version.ID);
    Out.append("\">");
    AppendHtmlText(Out, Version.VersionString + " " + Version.VersionName);
    Out.append("</option>");
  }
  return Out;
}

}  // namespace

std::string BuildVersionsPage(std::int32_t SoftwareID) {
  return BuildVersionsPage(SoftwareID, InterfacesDir());
}

std::string BuildVersionsPage(std::int32_t SoftwareID, const std::string& Folder) {
  const std::string Template = ReadTemplate(Folder + "Versions.html");
  TKTVersions Versions;
  DataStore().Versions()->GetVersionList(SoftwareID, Versions);
  const std::map<std::int32_t, TKTVersionCounts> Counts = DataStore().VersionCounts(SoftwareID);
  const auto AppendEntry = [&Counts](TKTPageWriter& Out, TPageTexts& Texts,
                                     const TKTVersion& Version) {
    const auto Found = Counts.find(Version.ID);
    AppendVersionEntry(Out, Texts, Version,
                       Found != Counts.end() ? Found->second : TKTVersionCounts());
  };
  TKTSoftware Software;
  DataStore().Softwares()->GetSoftware(SoftwareID, Software);
  return FillTemplate(
      Template,
      {{"{SoftwareID}", NumberText(SoftwareID)},
       ListPlaceholder("{VersionList}", Versions,
                       "<li onclick=\"DisplayAddVersion()\">Have No data. Click here to Add</li>",
                       AppendEntry, Versions.size() * 800),
       {"{SoftwareName}", HtmlEscape(DataStore().Softwares()->GetSoftwareName(SoftwareID))},
       {"{SoftwareStatus}", Software.ID == SoftwareID && SoftwareID > 0
                                ? StatusCaption(Software.Status) + StatusIcon(Software.Status)
                                : std::string()},
       {"{SoftwareNotes}", HtmlEscape(Software.Notes)}});
}

std::string PageRestAttribute(std::uint64_t Number) {
  return " data-rest=\"" + std::to_string(Number) + "\"";
}

std::string BuildItemsPage(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType) {
  return BuildItemsPage(SoftwareID, VersionID, ItemType, InterfacesDir(), nullptr);
}

std::string BuildItemsPage(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType,
                           const std::string& Folder) {
  return BuildItemsPage(SoftwareID, VersionID, ItemType, Folder, nullptr);
}

std::string BuildItemsPage(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType,
                           TKCPageRest* Rest) {
  return BuildItemsPage(SoftwareID, VersionID, ItemType, InterfacesDir(), Rest);
}

std::string BuildItemsPage(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType,
                           const std::string& Folder, TKCPageRest* Rest) {
  const std::string Template = ReadTemplate(Folder + "Items.html");
  const TItemList Items = ReadItemList(SoftwareID, VersionID, ItemType);

  std::string SoftwareLink = "<a href=\"" + VersionsPageUrl(SoftwareID) + "\">";
  TKTPageWriter(SoftwareLink).AppendEscaped(DataStore().Softwares()->GetSoftwareName(SoftwareID));
  SoftwareLink.append("</a>");

  TKTVersions Versions;
  DataStore().Versions()->GetVersionList(SoftwareID, Versions);

  // The heading names the version by its number, then its name ("1.2.0 Spring release"), so
  // that a version without a name has one too; a version of another software has neither.
  std::string VersionLink = "<a href=\"" + ItemsPageUrl(SoftwareID, VersionID) + "\">";
  for (const TKTVersion& Version : Versions) {
    if (Version.ID != VersionID) continue;
    const bool Both = !Version.VersionString.empty() && !Version.VersionName.empty();
    TKTPageWriter(VersionLink)
        .AppendEscaped(Version.VersionString + (Both ? " " : "") + Version.VersionName);
  }
  VersionLink.append("</a>");

  // A long list shows its first screen at once: the entries after it are written apart, the
  // last shown entry's separator leading them, so that the page's script appends them where
  // they stood.
  std::size_t Shown = Items.Rows.size();
  std::string RestAttribute;
  if (Rest != nullptr && Shown > FirstScreenEntries &&
      Template.find("{ItemsRest}") != std::string::npos) {
    Shown = FirstScreenEntries;
    std::string Markup;
    Markup.reserve(Items.PageSizeHint());
    {
      TKTPageWriter Out(Markup);
      TPageTexts Texts;
      for (std::size_t Index = Shown; Index < Items.Rows.size(); ++Index) {
        Out.AppendText(EntrySeparator);
        AppendItemEntry(Out, Texts, Items.Rows[Index]);
      }
      Out.AppendText(EntrySeparator);
    }
    RestAttribute = PageRestAttribute(Rest->Keep(std::move(Markup)));
  }
  const auto WriteShown = [&Items, Shown](TKTPageWriter& Out) {
    if (Items.Rows.empty()) {
      Out.append(NoItemsEntry);
      return;
    }
    TPageTexts Texts;
    for (std::size_t Index = 0; Index < Shown; ++Index) {
      AppendItemEntry(Out, Texts, Items.Rows[Index]);
      if (Index + 1 < Shown || Shown == Items.Rows.size()) Out.AppendText(EntrySeparator);
    }
  };
  return FillTemplate(Template, {{"{SoftwareID}", NumberText(SoftwareID)},
                                 {"{VersionID}", NumberText(VersionID)},
                                 {"{ItemCounts}", ItemCountsText(Items.Counts)},
                                 {"{ItemsRest}", std::move(RestAttribute)},
                                 {"{MoveTargets}", MoveTargetOptions(Versions, VersionID)},
                                 TKTPlaceholder("{ItemsList}", WriteShown,
                                                Items.Rows.empty() ? std::strlen(NoItemsEntry)
                                                                   : Items.PageSizeHint()),
                                 {"{SoftwareName}", std::move(SoftwareLink)},
                                 {"{VersionName}", std::move(VersionLink)}});
}
