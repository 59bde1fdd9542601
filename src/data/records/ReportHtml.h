// The pieces of the HTML report of one software product. Every stored text is written as
// text, as the pages write it (AppendHtmlText, base/HtmlText.h).
#pragma once

#include <string>
#include <string_view>

#include "data/records/DataType.h"

// The value in the user's long date form, a blank, and the long time form (LC_TIME);
// empty for a value outside the years 1 to 9999. The locale is read once, when the object
// is made, so one report keeps one form for all its dates.
class TKCReportTimeFormat {
 public:
  TKCReportTimeFormat();
  void Append(std::string& Out, TDateTime Value) const;

 private:
  std::string FDatePattern;
  std::string FTimePattern;
};
std::string FormatReportTime(TDateTime Value);
// The strftime pattern of the long date derived from a locale's date-and-time pattern.
std::string LongDatePattern(const std::string& DateTimePattern);

// Page head with the escaped title, and page foot with the given time text.
std::string ReportHead(const std::string& Title);
std::string ReportFoot(const std::string& Time);

std::string SoftwareToHtml(const TKTSoftware& Software);
std::string VersionToHtml(const TKTVersion& Version);
std::string ItemToHtml(const TKTItem& Item);
// The same markup appended to Out, the version's end time in the given form.
void AppendVersionHtml(std::string& Out, const TKTVersion& Version,
                       const TKCReportTimeFormat& TimeFormat);
void AppendItemHtml(std::string& Out, std::string_view SortDescription, std::string_view Notes);

// The opening text of an item group (itNeed, itFixed, itBug) and the text closing each group.
std::string ItemGroupOpening(TKTItemType ItemType);
extern const char* const ItemGroupClosing;
