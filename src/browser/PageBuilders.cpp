#include "browser/PageBuilders.h"

#include <charconv>
#include <cstring>
#include <map>
#include <stdexcept>

#include "base/ProgramDir.h"
#include "browser/CommandUrls.h"
#include "browser/DateTimeText.h"
#include "browser/PageTemplate.h"
#include "browser/Utf8Text.h"
#include "data/DeleteImpact.h"
#include "data/IDataAccess.h"
#include "data/Progress.h"
#include "data/ReportHtml.h"

namespace {

void AppendNumber(std::string& Out, std::int32_t Value) {
  char Buffer[16];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  Out.append(Buffer, Result.ptr);
}

// A time as a plain number, for the page script to sort by.
void AppendTimeNumber(std::string& Out, double Value) {
  char Buffer[32];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  Out.append(Buffer, Result.ptr);
}

std::string NumberText(std::int32_t Value) {
  std::string Text;
  AppendNumber(Text, Value);
  return Text;
}

std::shared_ptr<IKIDataAccess> DataAccess() {
  if (!GlobalDataAccess) throw std::runtime_error("The database is not open.");
  return GlobalDataAccess;
}

// The counts of a version and a bar of its finished items out of all; a version without
// items shows an empty bar and "0 of 0".
void AppendProgress(std::string& Out, const TKTVersionCounts& Counts) {
  Out.append("<div class=\"Progress\"><span class=\"Counts\">Needs ");
  AppendNumber(Out, Counts.Needs);
  Out.append(", bugs ");
  AppendNumber(Out, Counts.Bugs);
  Out.append(", fixed ");
  AppendNumber(Out, Counts.Fixed);
  Out.append("</span><progress max=\"");
  AppendNumber(Out, Counts.All > 0 ? Counts.All : 1);
  Out.append("\" value=\"");
  AppendNumber(Out, Counts.Finished);
  Out.append("\"></progress><span class=\"Figure\">");
  AppendNumber(Out, Counts.Finished);
  Out.append(" of ");
  AppendNumber(Out, Counts.All);
  Out.append("</span></div>");
}

void AppendVersionEntry(std::string& Out, const TKTVersion& Version,
                        const TKTVersionCounts& Counts) {
  Out.append("<li title=\"Start time: ");
  AppendHtmlEscaped(Out, DateTimeText(Version.StartTime));
  Out.append("End time: ");
  AppendHtmlEscaped(Out, DateTimeText(Version.EndTime));
  Out.append("\" ondblclick=\"ListItems(");
  AppendNumber(Out, Version.ID);
  Out.append(")\" onclick=\"SelectedVersion(");
  AppendNumber(Out, Version.ID);
  Out.append(")\" id=\"Version");
  AppendNumber(Out, Version.ID);
  Out.append("\" data-start=\"");
  AppendTimeNumber(Out, Version.StartTime);
  // What the delete question adds about the items listed under the version.
  if (const std::string Note = DeleteImpactText(0, Counts.All); !Note.empty()) {
    Out.append("\" data-delete-note=\"");
    AppendHtmlEscaped(Out, Note);
  }
  Out.append("\"><div class=\"VersionString\">");
  AppendHtmlEscaped(Out, Version.VersionString);
  Out.append("</div><div class=\"VersionName\">");
  AppendHtmlEscaped(Out, Version.VersionName);
  Out.append("</div><div class=\"Status\">");
  Out.append(StatusCaption(Version.Status));
  Out.append(StatusIcon(Version.Status));
  Out.append("</div>");
  AppendProgress(Out, Counts);
  Out.append("</li>");
  Out.append(EntrySeparator);
}

// The six type and status buttons, in the order of TKTItemAction; each page function asks
// for UpdateItemStatus with the action of its position.
void AppendItemButtons(std::string& Out, std::int32_t ID) {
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
    AppendNumber(Out, ID);
    Out.append(Piece[1]);
  }
}

void AppendItemEntry(std::string& Out, const TKTItem& Item) {
  Out.append("<li title=\"Created time: ");
  AppendHtmlEscaped(Out, DateTimeText(Item.CreatedTime));
  Out.append("\" onclick=\"SelectedItem(");
  AppendNumber(Out, Item.ID);
  Out.append(")\" id=\"Items");
  AppendNumber(Out, Item.ID);
  // What the page filters and sorts by.
  Out.append("\" data-type=\"");
  AppendNumber(Out, Item.ItemType);
  Out.append("\" data-status=\"");
  AppendNumber(Out, Item.Status);
  Out.append("\" data-created=\"");
  AppendTimeNumber(Out, Item.CreatedTime);
  Out.append("\" ><div class=\"Itemheader\"><div class=\"ItemID\">#");
  AppendNumber(Out, Item.ID);
  Out.append("</div><div class=\"ItemType\">");
  Out.append(ItemTypeIcon(Item.ItemType));
  Out.append(ItemTypeCaption(Item.ItemType));
  Out.append("</div><div class=\"SortDescription\">");
  AppendHtmlEscaped(Out, Item.SortDescription);
  Out.append("</div><div class=\"Status\">");
  Out.append(StatusCaption(Item.Status));
  Out.append(StatusIcon(Item.Status));
  Out.append(
      "</div></div><div style=\"clear:left\"></div>"
      "<div class=\"ItemDesHiden\"><div class=\"DesLeft\">");
  AppendHtmlEscaped(Out, Item.Notes);
  Out.append("</div><div class=\"DesControl\">");
  AppendItemButtons(Out, Item.ID);
  Out.append("</div></div><div style=\"clear:left\"></div></li>");
  Out.append(EntrySeparator);
}

// The list's value: one entry per record, or EmptyEntry. The entries go straight into the
// page, so a long list is not held twice.
template <class TRecords, class TAppendEntry>
TKTPlaceholder ListPlaceholder(std::string_view Name, const TRecords& Records,
                               const char* EmptyEntry, TAppendEntry AppendEntry,
                               std::size_t SizeHint) {
  const auto Write = [&Records, EmptyEntry, AppendEntry](const TKTPieceSink& Sink) {
    if (Records.empty()) {
      Sink(EmptyEntry);
      return;
    }
    std::string Entry;
    for (const auto& Record : Records) {
      Entry.clear();
      AppendEntry(Entry, Record);
      Sink(Entry);
    }
  };
  return TKTPlaceholder(Name, Write, Records.empty() ? std::strlen(EmptyEntry) : SizeHint);
}

// An item entry is about 900 bytes of markup plus its texts.
std::size_t ListSizeHint(const TKTItems& Items) {
  std::size_t Size = 0;
  for (const TKTItem& Item : Items) Size += 1000 + Item.Notes.size() + Item.SortDescription.size();
  return Size;
}

// The version's item counts for the page's filter buttons: the nine counts by type (need,
// bug, fixed) and within each by status (waiting, processing, finished), separated by blanks.
std::string ItemCountsText(std::int32_t SoftwareID, std::int32_t VersionID) {
  std::string Text;
  for (const auto& ByStatus : GetItemCounts(SoftwareID, VersionID)) {
    for (const std::int32_t Count : ByStatus) {
      if (!Text.empty()) Text.push_back(' ');
      AppendNumber(Text, Count);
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
    AppendNumber(Out, Version.ID);
    Out.append("\">");
    AppendHtmlEscaped(Out, Version.VersionString + " " + Version.VersionName);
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
  const auto Data = DataAccess();

  TKTVersions Versions;
  Data->GetVersions()->GetVersionList(SoftwareID, Versions);
  const std::map<std::int32_t, TKTVersionCounts> Counts = GetVersionCounts(SoftwareID);
  const auto AppendEntry = [&Counts](std::string& Out, const TKTVersion& Version) {
    const auto Found = Counts.find(Version.ID);
    AppendVersionEntry(Out, Version, Found != Counts.end() ? Found->second : TKTVersionCounts());
  };
  TKTSoftware Software;
  Data->GetSoftwares()->GetSoftware(SoftwareID, Software);
  return FillTemplate(
      Template,
      {{"{SoftwareID}", NumberText(SoftwareID)},
       ListPlaceholder("{VersionList}", Versions,
                       "<li onclick=\"DisplayAddVersion()\">Have No data. Click here to Add</li>",
                       AppendEntry, Versions.size() * 800),
       {"{SoftwareName}", HtmlEscape(Data->GetSoftwares()->GetSoftwareName(SoftwareID))},
       {"{SoftwareStatus}", Software.ID == SoftwareID && SoftwareID > 0
                                ? StatusCaption(Software.Status) + StatusIcon(Software.Status)
                                : std::string()},
       {"{SoftwareNotes}", HtmlEscape(Software.Notes)}});
}

std::string BuildItemsPage(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType) {
  return BuildItemsPage(SoftwareID, VersionID, ItemType, InterfacesDir());
}

std::string BuildItemsPage(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType,
                           const std::string& Folder) {
  const std::string Template = ReadTemplate(Folder + "Items.html");
  const auto Data = DataAccess();

  TKTItems Items;
  Data->GetItems()->GetItemList(SoftwareID, VersionID, ItemType, Items);

  std::string SoftwareLink = "<a href=\"" + VersionsPageUrl(SoftwareID) + "\">";
  AppendHtmlEscaped(SoftwareLink, Data->GetSoftwares()->GetSoftwareName(SoftwareID));
  SoftwareLink.append("</a>");

  std::string VersionLink = "<a href=\"" + ItemsPageUrl(SoftwareID, VersionID) + "\">";
  AppendHtmlEscaped(VersionLink, Data->GetVersions()->GetVersionName(SoftwareID, VersionID));
  VersionLink.append("</a>");

  TKTVersions Versions;
  Data->GetVersions()->GetVersionList(SoftwareID, Versions);

  return FillTemplate(Template, {{"{SoftwareID}", NumberText(SoftwareID)},
                                 {"{VersionID}", NumberText(VersionID)},
                                 {"{ItemCounts}", ItemCountsText(SoftwareID, VersionID)},
                                 {"{MoveTargets}", MoveTargetOptions(Versions, VersionID)},
                                 ListPlaceholder("{ItemsList}", Items,
                                                 "<li onclick=\"DisplayAddItems()\">Have No "
                                                 "data. Click here to Add</li>",
                                                 AppendItemEntry, ListSizeHint(Items)),
                                 {"{SoftwareName}", std::move(SoftwareLink)},
                                 {"{VersionName}", std::move(VersionLink)}});
}
