/*
 * Builds the HTML report: a head with an inline style sheet, the software, version and item
 * blocks, the openings and closings of item groups, and a foot. Every stored text passes through
 * AppendHtmlText, which makes the text valid UTF-8 with GLib when it is not. It then copies the
 * text in runs, replacing the five markup characters with entities from a table filled at compile
 * time. The Append* forms write into a caller's buffer, so the export can stream its items. The
 * *ToHtml forms wrap them to return a single piece.
 */
#include "data/records/ReportHtml.h"

#include <glib.h>

#include <initializer_list>
#include <memory>

#include "base/GLibPtr.h"

namespace {

// Line feed followed by carriage return: the report's line separator.
constexpr const char* LineBreak = "\n\r";

// One CSS rule: a selector with its declarations, which StyleSheet joins without blanks.
struct TStyleRule {
  const char* Selector;
  std::initializer_list<const char*> Declarations;
};

std::string StyleSheet() {
  // static, so the rule table is built once and only read on later calls.
  static const TStyleRule Rules[] = {
      {"body",
       {"font-family: Tahoma, Geneva, sans-serif", "font-size: 12px", "color: #000",
        "text-decoration: none", "text-align: center", "margin:0", "padding:0"}},
      {".ItemShortDesc",
       {"margin-top: 10px", "margin-bottom: 5px", "color: #033", "font-size: 12px"}},
      {"#container",
       {"text-align: left", "margin-top: 10px", "margin-right: auto", "margin-left: auto",
        "width: 800px", "border: 1px solid #999"}},
      {".SoftwareInfo", {"color: #030", "font-family: Tahoma, Geneva, sans-serif"}},
      {".SoftwareName", {"font-size: 14px"}},
      {".SoftwareNote", {"font-size: 12px", "padding-left:10px"}},
      {".VersionString",
       {"display:block", "width:9%", "float:left", "height: 25px", "line-height:25px"}},
      {".VersionName",
       {"display:block", "width:67%", "float:left", "height: 25px", "line-height:25px"}},
      {".VersionEndTime",
       {"display:block", "width:23%", "float:left", "height: 25px", "line-height:25px",
        "text-align:right"}},
      {".VersionInfo",
       {"background-color: #D6EBEB", "height: 25px", "font-weight: normal", "font-size: 14px",
        "padding-left:5px", "font-weight:bold"}},
      {".NewAddedFunctionItem, .FixedItem, .BugItem",
       {"font-family: Tahoma, Geneva, sans-serif",
        "font-size: 12px",
        "color: #033",
        "margin-top: 10px",
        "margin-left: 10px",
        "font-weight: bold",
        "padding-bottom: 5px",
        "border-top-width: 1px",
        "border-right-width: 1px",
        "border-bottom-width: 1px",
        "border-left-width: 1px",
        "border-top-style: none",
        "border-right-style: none",
        "border-bottom-style: solid",
        "border-left-style: none",
        "border-top-color: #CCC",
        "border-right-color: #CCC",
        "border-bottom-color: #CCC",
        "border-left-color: #CCC",
        "margin-right: 10px"}},
      {".ItemList", {}},
      {".ItemNotes", {"margin-left: 15px"}},
  };
  std::string Sheet;
  for (const TStyleRule& Rule : Rules) {
    Sheet += Rule.Selector;
    Sheet += "{";
    for (const char* Declaration : Rule.Declarations) {
      Sheet += Declaration;
      Sheet += ";";
    }
    // A rule with no declarations, such as .ItemList, gets a CSS comment between its braces.
    if (Rule.Declarations.size() == 0) Sheet += "/*list-style-type: none;*/";
    Sheet += "}";
  }
  return Sheet;
}

}  // namespace

namespace {

// The entity of each byte that markup text must not hold as it is; null for the others.
struct TEntityTable {
  const char* Entity[256] = {};
  // constexpr, so the table is filled at compile time. Every slot of the 256 other than these five
  // stays null.
  constexpr TEntityTable() {
    Entity[static_cast<unsigned char>('&')] = "&amp;";
    Entity[static_cast<unsigned char>('<')] = "&lt;";
    Entity[static_cast<unsigned char>('>')] = "&gt;";
    Entity[static_cast<unsigned char>('"')] = "&quot;";
    Entity[static_cast<unsigned char>('\'')] = "&#39;";
  }
};
constexpr TEntityTable Entities;

// Appends Text, valid UTF-8, in runs between the bytes that are replaced.
void AppendEscapedRuns(std::string& Out, std::string_view Text) {
  std::size_t Start = 0;
  for (std::size_t Pos = 0; Pos < Text.size(); ++Pos) {
    // The byte is indexed as unsigned char, so bytes above 127 use slots 128 to 255 instead of a
    // negative index. UTF-8 multi-byte sequences never match an entry.
    const char* Entity = Entities.Entity[static_cast<unsigned char>(Text[Pos])];
    if (Entity == nullptr) continue;
    // The unchanged text since the last replacement goes out in one append. For example, "a<b"
    // appends "a" and "&lt;" here, then "b" after the loop.
    Out.append(Text.data() + Start, Pos - Start);
    Out.append(Entity);
    Start = Pos + 1;
  }
  // The tail after the last replaced byte, or the whole text when nothing was replaced.
  Out.append(Text.data() + Start, Text.size() - Start);
}

}  // namespace

void AppendHtmlText(std::string& Out, std::string_view Text) {
  // A stored text written by another program may hold bytes that are not UTF-8; the report
  // is UTF-8, so they are written as U+FFFD.
  if (g_utf8_validate_len(Text.data(), Text.size(), nullptr)) {
    AppendEscapedRuns(Out, Text);
    return;
  }
  // TGCharPtr holds GLib's new string for as long as the escaping reads it.
  const TGCharPtr Valid(g_utf8_make_valid(Text.data(), static_cast<gssize>(Text.size())));
  AppendEscapedRuns(Out, Valid.get());
}

std::string HtmlEscape(std::string_view Text) {
  std::string Result;
  // Reserving the input's length is a lower bound, since escaping and replacement never shorten
  // the text.
  Result.reserve(Text.size());
  AppendHtmlText(Result, Text);
  return Result;
}

std::string ReportHead(const std::string& Title) {
  std::string Head =
      "<!DOCTYPE html>"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\">"
      "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"
      "<title>{#Title#}</title><style type=\"text/css\">";
  // The style sheet sits inside an HTML comment within the style element.
  Head += "<!--";
  Head += LineBreak;
  Head += StyleSheet();
  Head += LineBreak;
  Head += "-->";
  Head += LineBreak;
  Head += "</style></head><body><div id=\"container\">";
  const std::string Placeholder = "{#Title#}";
  // The title is escaped before it replaces the placeholder. The find cannot miss, because the
  // placeholder is in the literal above.
  Head.replace(Head.find(Placeholder), Placeholder.size(), HtmlEscape(Title));
  return Head;
}

std::string ReportFoot(const std::string& Time) {
  std::string Foot =
      "<div style=\"text-align:center\">\tGenerated by Ordwell at time: {#Time#}</div>"
      "</div></body></html>";
  const std::string Placeholder = "{#Time#}";
  // The time text is escaped like any stored text before it replaces its placeholder.
  Foot.replace(Foot.find(Placeholder), Placeholder.size(), HtmlEscape(Time));
  return Foot;
}

std::string SoftwareToHtml(const TKTSoftware& Software) {
  // Name and notes are both escaped. The name is wrapped in an h1 and the notes in a paragraph.
  return "<div class=\"SoftwareInfo\"><div class=\"SoftwareName\"><h1>" +
         HtmlEscape(Software.SoftwareName) + "</h1></div>" + "<div class=\"SoftwareNote\"><p>" +
         HtmlEscape(Software.Notes) + "</p></div>" + "</div>";
}

void AppendVersionHtml(std::string& Out, const TKTVersion& Version,
                       const TKCReportTimeFormat& TimeFormat) {
  Out.append("<div class=\"VersionInfo\"><div class=\"VersionString\">");
  AppendHtmlText(Out, Version.VersionString);
  Out.append("</div><div class=\"VersionName\">");
  AppendHtmlText(Out, Version.VersionName);
  Out.append("</div><div class=\"VersionEndTime\">");
  // The end time is formatted into its own string first, so the locale's text is escaped as well.
  // A date outside the years the format accepts leaves the cell empty.
  std::string EndTime;
  TimeFormat.Append(EndTime, Version.EndTime);
  AppendHtmlText(Out, EndTime);
  Out.append("</div></div><div style=\"clear:both\"></div>");
}

std::string VersionToHtml(const TKTVersion& Version) {
  std::string Out;
  // A fresh TKCReportTimeFormat reads the locale on every call. Passing one shared format to
  // AppendVersionHtml reads it only once for a whole report.
  AppendVersionHtml(Out, Version, TKCReportTimeFormat());
  return Out;
}

void AppendItemHtml(std::string& Out, std::string_view SortDescription, std::string_view Notes) {
  Out.append("<li><div class=\"ItemShortDesc\">");
  AppendHtmlText(Out, SortDescription);
  Out.append("</div><div class=\"ItemNotes\">");
  AppendHtmlText(Out, Notes);
  Out.append("</div></li>");
}

std::string ItemToHtml(const TKTItem& Item) {
  std::string Out;
  AppendItemHtml(Out, Item.SortDescription, Item.Notes);
  return Out;
}

std::string ItemGroupOpening(TKTItemType ItemType) {
  const char* Heading = "";
  switch (ItemType) {
    case itNeed:
      Heading = "<div class=\"NewAddedFunctionItem\">New function</div>";
      break;
    case itFixed:
      Heading = "<div class=\"FixedItem\">Fixed</div>";
      break;
    case itBug:
      Heading = "<div class=\"BugItem\">Fixed bug</div>";
      break;
    // itAll has no heading, so its opening is only the line break and the list start.
    case itAll:
      break;
  }
  return std::string(Heading) + LineBreak + "  <ol class=\"ItemList\">" + LineBreak;
}

// The closing tag is followed by the same two-character separator as LineBreak.
const char* const ItemGroupClosing = "</ol>\n\r";
