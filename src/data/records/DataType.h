// Value types passed between every part of Ordwell: the stored records, their arrays,
// the status and item-type enumerations with their captions and icon markup, and the
// OLE Automation date form in which every time is kept.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

// Days since 30 December 1899, the fraction being the local time of day.
using TDateTime = double;

// One byte in memory, the ordinal in the database. A damaged file may hold values
// outside the named members; the one-byte form keeps them as they were read.
enum TKTStatus : std::uint8_t { stWaiting = 0, stProcessing = 1, stFinished = 2 };
enum TKTItemType : std::uint8_t { itNeed = 0, itBug = 1, itFixed = 2, itAll = 3 };
// Mode of the software dialog.
enum TKTAction : std::uint8_t { acAdd = 0, acModify = 1 };

struct TKTSoftware {
  std::int32_t ID = 0;
  std::string SoftwareName;
  TDateTime CreatedTime = 0.0;
  std::string Notes;
  TKTStatus Status = stWaiting;
};

struct TKTVersion {
  std::int32_t VersionNumber = 0;
  std::string VersionString;
  std::string VersionName;
  TKTStatus Status = stWaiting;
  TDateTime StartTime = 0.0;
  TDateTime EndTime = 0.0;
  std::int32_t ID = 0;
};

struct TKTItem {
  std::int32_t ID = 0;
  std::string Notes;
  std::string SortDescription;
  TKTItemType ItemType = itNeed;
  TDateTime CreatedTime = 0.0;
  TKTStatus Status = stWaiting;
};

using TKTSoftwares = std::vector<TKTSoftware>;
using TKTVersions = std::vector<TKTVersion>;
using TKTItems = std::vector<TKTItem>;

// Captions and icon markup; empty for itAll and for values outside 0..2.
std::string StatusCaption(TKTStatus Status);
std::string StatusIcon(TKTStatus Status);
std::string ItemTypeCaption(TKTItemType ItemType);
std::string ItemTypeIcon(TKTItemType ItemType);

// A calendar date-time in local time.
struct TKTCalendarTime {
  int Year = 1899;
  int Month = 12;
  int Day = 30;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
};

// The current local date and time in OLE Automation form.
TDateTime OleDateNow();
TDateTime OleDateFromCalendar(const TKTCalendarTime& Time);
// Another program can store any REAL in a time column: only values that fall in the years
// 1 to 9999 (after rounding to the millisecond) have a calendar form; infinities, NaN and
// everything beyond give none, and are shown as empty text.
std::optional<TKTCalendarTime> OleDateToCalendar(TDateTime Value);
// The value as a broken-down time for strftime: the calendar fields with the weekday and the
// day of the year filled in; no time zone is applied. None where OleDateToCalendar has none.
std::optional<std::tm> OleDateToTm(TDateTime Value);
