// The pieces of the HTML report of one software product. Every stored text is written as
// text: the five characters & < > " ' are escaped.
#pragma once

#include <string>
#include <string_view>

#include "data/DataType.h"

std::string HtmlEscape(std::string_view Text);

// The value in the user's long date form, a blank, and the long time form (LC_TIME);
// empty for a value outside the years 1 to 9999.
std::string FormatReportTime(TDateTime Value);
// The strftime pattern of the long date derived from a locale's date-and-time pattern.
std::string LongDatePattern(const std::string& DateTimePattern);

// Page head with the escaped title, and page foot with the given time text.
std::string ReportHead(const std::string& Title);
std::string ReportFoot(const std::string& Time);

std::string SoftwareToHtml(const TKTSoftware& Software);
std::string VersionToHtml(const TKTVersion& Version);
std::string ItemToHtml(const TKTItem& Item);

// The opening text of an item group (itNeed, itFixed, itBug) and the text closing each group.
std::string ItemGroupOpening(TKTItemType ItemType);
extern const char* const ItemGroupClosing;
