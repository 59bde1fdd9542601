/*
 * Gives captions and icon markup for statuses and item types, and converts between the OLE
 * Automation date form and calendar fields. The conversions go through day counts from 1 January
 * 1970. DaysFromCivil and CivilFromDays are inverses over a calendar whose year starts in March,
 * and OleEpochDays shifts those counts to days from 30 December 1899. OleDateNow and OleDateToTm
 * are built on OleDateFromCalendar and OleDateToCalendar.
 */
#include "data/records/DataType.h"

#include <chrono>
#include <cmath>
#include <ctime>

std::string StatusCaption(TKTStatus Status) {
  switch (Status) {
    case stWaiting:
      return "Waiting";
    case stProcessing:
      return "Processing";
    case stFinished:
      return "Finished";
  }
  // A stored byte outside the three members falls out of the switch and gets empty text.
  return std::string();
}

std::string StatusIcon(TKTStatus Status) {
  switch (Status) {
    case stWaiting:
      return "<img src=\"files://Res/res/waiting.png\" />";
    case stProcessing:
      return "<img src=\"files://Res/res/process.png\" />";
    case stFinished:
      return "<img src=\"files://Res/res/done.png\" />";
  }
  return std::string();
}

std::string ItemTypeCaption(TKTItemType ItemType) {
  switch (ItemType) {
    case itNeed:
      return "Need";
    case itBug:
      return "Bug";
    case itFixed:
      return "Fixed";
    case itAll:
      break;
  }
  // itAll, like any unnamed value, has no caption.
  return std::string();
}

std::string ItemTypeIcon(TKTItemType ItemType) {
  switch (ItemType) {
    case itNeed:
      return "<img src=\"files://Res/res/need.png\" />";
    case itBug:
      return "<img src=\"files://Res/res/bug.png\" />";
    case itFixed:
      return "<img src=\"files://Res/res/fixed.png\" />";
    case itAll:
      break;
  }
  return std::string();
}

namespace {

constexpr std::int64_t MillisecondsPerDay = 86400000;

// Days between 1970-01-01 and the given civil date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t Year, unsigned Month, unsigned Day) {
  // January and February count as months 13 and 14 of the year before, so a leap day ends its
  // year.
  Year -= Month <= 2;
  // Eras are 400-year cycles of 146097 days; subtracting 399 first makes the division floor for
  // negative years.
  const std::int64_t Era = (Year >= 0 ? Year : Year - 399) / 400;
  const unsigned YearOfEra = static_cast<unsigned>(Year - Era * 400);
  // Days counted from 1 March: March 1 gives 0 and January 1 gives 306.
  const unsigned DayOfYear = (153 * (Month > 2 ? Month - 3 : Month + 9) + 2) / 5 + Day - 1;
  const unsigned DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
  // The shift makes 1970-01-01 give 0.
  return Era * 146097 + static_cast<std::int64_t>(DayOfEra) - 719468;
}

void CivilFromDays(std::int64_t Days, int& Year, int& Month, int& Day) {
  // Shifts the count to start at 1 March of year 0, undoing the last step of DaysFromCivil.
  Days += 719468;
  const std::int64_t Era = (Days >= 0 ? Days : Days - 146096) / 146097;
  const unsigned DayOfEra = static_cast<unsigned>(Days - Era * 146097);
  const unsigned YearOfEra =
      (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  const unsigned DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  const unsigned MonthIndex = (5 * DayOfYear + 2) / 153;
  Day = static_cast<int>(DayOfYear - (153 * MonthIndex + 2) / 5 + 1);
  // Month index 0 is March, so 10 and 11 are January and February, which belong to the next year.
  Month = static_cast<int>(MonthIndex < 10 ? MonthIndex + 3 : MonthIndex - 9);
  Year = static_cast<int>(static_cast<std::int64_t>(YearOfEra) + Era * 400 + (Month <= 2));
}

// This is -25569, so an OLE day number plus this value is a day count from 1970.
const std::int64_t OleEpochDays = DaysFromCivil(1899, 12, 30);

}  // namespace

// Before the epoch the whole part counts days backwards while the fraction still counts the
// time of day forwards: -1.25 is 29 December 1899 06:00, so the fraction's sign follows the
// whole part's.
TDateTime OleDateFromCalendar(const TKTCalendarTime& Time) {
  const std::int64_t Days =
      DaysFromCivil(Time.Year, static_cast<unsigned>(Time.Month), static_cast<unsigned>(Time.Day)) -
      OleEpochDays;
  const double Fraction =
      static_cast<double>(
          ((static_cast<std::int64_t>(Time.Hour) * 60 + Time.Minute) * 60 + Time.Second) * 1000 +
          Time.Millisecond) /
      static_cast<double>(MillisecondsPerDay);
  // Day 0 counts as positive, so 30 December 1899 06:00 is 0.25.
  return Days >= 0 ? static_cast<double>(Days) + Fraction : static_cast<double>(Days) - Fraction;
}

std::optional<TKTCalendarTime> OleDateToCalendar(TDateTime Value) {
  // Well beyond the years 1 to 9999 on both sides, and small enough that the conversions to
  // whole milliseconds below stay defined.
  constexpr double OutOfRangeDays = 1e7;
  if (!std::isfinite(Value) || std::fabs(Value) >= OutOfRangeDays) return std::nullopt;
  // trunc moves toward zero, so -1.25 splits into day -1 and 0.25 of a day forwards, and -0.5
  // gives the same 30 December 1899 12:00 as 0.5.
  double WholePart = std::trunc(Value);
  std::int64_t Days = static_cast<std::int64_t>(WholePart);
  std::int64_t TimeOfDay = std::llround(std::fabs(Value - WholePart) * MillisecondsPerDay);
  // For a negative whole part the next day is still one more: -1.9999999999 rounds to 30 December
  // 1899 00:00.
  if (TimeOfDay >= MillisecondsPerDay) {  // rounded up to midnight of the next day
    TimeOfDay -= MillisecondsPerDay;
    ++Days;
  }
  TKTCalendarTime Result;
  CivilFromDays(Days + OleEpochDays, Result.Year, Result.Month, Result.Day);
  Result.Millisecond = static_cast<int>(TimeOfDay % 1000);
  Result.Second = static_cast<int>(TimeOfDay / 1000 % 60);
  Result.Minute = static_cast<int>(TimeOfDay / 60000 % 60);
  Result.Hour = static_cast<int>(TimeOfDay / 3600000);
  // The year is checked after rounding, so a value a millisecond short of year 10000 can round
  // into it and give none.
  if (Result.Year < 1 || Result.Year > 9999) return std::nullopt;
  return Result;
}

TDateTime OleDateNow() {
  const auto Now = std::chrono::system_clock::now();
  const std::time_t Seconds = std::chrono::system_clock::to_time_t(Now);
  std::tm Local{};
  // localtime_r fills the caller's std::tm, so each call has its own.
  localtime_r(&Seconds, &Local);
  const auto SinceEpoch = Now.time_since_epoch();
  // The milliseconds come from the same clock reading as the seconds.
  const auto Milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(SinceEpoch).count() % 1000;
  TKTCalendarTime Time;
  Time.Year = Local.tm_year + 1900;
  Time.Month = Local.tm_mon + 1;
  Time.Day = Local.tm_mday;
  Time.Hour = Local.tm_hour;
  Time.Minute = Local.tm_min;
  Time.Second = Local.tm_sec;
  // A clock before 1970 gives a negative remainder, which is moved into 0 to 999.
  Time.Millisecond = static_cast<int>(Milliseconds < 0 ? Milliseconds + 1000 : Milliseconds);
  return OleDateFromCalendar(Time);
}

std::optional<std::tm> OleDateToTm(TDateTime Value) {
  const std::optional<TKTCalendarTime> Found = OleDateToCalendar(Value);
  if (!Found) return std::nullopt;
  const TKTCalendarTime& Calendar = *Found;
  // Day 0 of the OLE form, 30 December 1899, was a Saturday.
  const std::int64_t Day = DaysFromCivil(Calendar.Year, static_cast<unsigned>(Calendar.Month),
                                         static_cast<unsigned>(Calendar.Day)) -
                           OleEpochDays;
  std::tm Time{};
  Time.tm_year = Calendar.Year - 1900;
  Time.tm_mon = Calendar.Month - 1;
  Time.tm_mday = Calendar.Day;
  Time.tm_hour = Calendar.Hour;
  Time.tm_min = Calendar.Minute;
  Time.tm_sec = Calendar.Second;
  // Day % 7 may be negative, so 7 is added before the 6 that makes day 0 a Saturday: day 1 gives 0
  // (Sunday) and day -1 gives 5 (Friday).
  Time.tm_wday = static_cast<int>(((Day % 7) + 7 + 6) % 7);
  // Adding OleEpochDays back gives the date's count from 1970, so 1 February gives 31.
  Time.tm_yday = static_cast<int>(Day + OleEpochDays - DaysFromCivil(Calendar.Year, 1, 1));
  // -1 leaves daylight saving unknown, for mktime to work out.
  Time.tm_isdst = -1;
  return Time;
}
