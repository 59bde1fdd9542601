/*
 * Tests the fixed texts and the time conversions of the record types. Status and item type values
 * map to captions and to image tags, and any unnamed value gives empty texts. Both enumerations
 * fit in one byte, and the records start empty. OLE Automation dates, doubles that count days from
 * 1899-12-30 with the fraction as time of day, are converted to calendar form and to std::tm and
 * back. Those conversions round to the millisecond, work on both sides of the epoch and give
 * nothing outside the years 1 to 9999.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "data/records/DataType.h"

namespace {

TEST(DataTypeTest, CaptionsAndIcons) {
  EXPECT_EQ(StatusCaption(stWaiting), "Waiting");
  EXPECT_EQ(StatusCaption(stProcessing), "Processing");
  EXPECT_EQ(StatusCaption(stFinished), "Finished");
  EXPECT_EQ(StatusIcon(stWaiting), "<img src=\"files://Res/res/waiting.png\" />");
  EXPECT_EQ(StatusIcon(stProcessing), "<img src=\"files://Res/res/process.png\" />");
  EXPECT_EQ(StatusIcon(stFinished), "<img src=\"files://Res/res/done.png\" />");
  EXPECT_EQ(ItemTypeCaption(itNeed), "Need");
  EXPECT_EQ(ItemTypeCaption(itBug), "Bug");
  EXPECT_EQ(ItemTypeCaption(itFixed), "Fixed");
  EXPECT_EQ(ItemTypeIcon(itNeed), "<img src=\"files://Res/res/need.png\" />");
  EXPECT_EQ(ItemTypeIcon(itBug), "<img src=\"files://Res/res/bug.png\" />");
  EXPECT_EQ(ItemTypeIcon(itFixed), "<img src=\"files://Res/res/fixed.png\" />");
}

// itAll (3 by the static_assert below) has no caption, like every other unnamed value. 255 is the
// largest value a one-byte enumeration can hold.
TEST(DataTypeTest, ValuesOutsideTheNamedOnesGiveEmptyTexts) {
  EXPECT_EQ(ItemTypeCaption(itAll), "");
  EXPECT_EQ(ItemTypeIcon(itAll), "");
  for (int Raw : {3, 7, 255}) {
    EXPECT_EQ(StatusCaption(static_cast<TKTStatus>(Raw)), "");
    EXPECT_EQ(StatusIcon(static_cast<TKTStatus>(Raw)), "");
  }
  for (int Raw : {4, 200}) {
    EXPECT_EQ(ItemTypeCaption(static_cast<TKTItemType>(Raw)), "");
    EXPECT_EQ(ItemTypeIcon(static_cast<TKTItemType>(Raw)), "");
  }
}

TEST(DataTypeTest, EnumerationsAreOneByteAndRecordsDefaultEmpty) {
  // Checked at compile time, so a wider enumeration or renumbered values stop the build rather
  // than fail a run.
  static_assert(sizeof(TKTStatus) == 1 && sizeof(TKTItemType) == 1);
  static_assert(stFinished == 2 && itFixed == 2 && itAll == 3);
  const TKTItem Item;
  EXPECT_EQ(Item.ID, 0);
  EXPECT_EQ(Item.Notes, "");
  EXPECT_EQ(Item.CreatedTime, 0.0);
  EXPECT_EQ(Item.ItemType, itNeed);
  EXPECT_EQ(Item.Status, stWaiting);
  const TKTVersion Version;
  EXPECT_EQ(Version.VersionNumber, 0);
  EXPECT_EQ(Version.EndTime, 0.0);
  const TKTSoftware Software;
  EXPECT_EQ(Software.Status, stWaiting);
}

struct TOleCase {
  double Value;
  TKTCalendarTime Time;
};

// Known values of the OLE Automation form, before and after its epoch.
TEST(DataTypeTest, OleDatesConvertBothWays) {
  // Before the epoch the whole part counts days back and the fraction counts the time forward. For
  // -1.25 the whole part -1 gives 29 December and 0.25 of a day gives 06:00; for -2.75 the result
  // is 28 December, 18:00. 60 and 61 fall on 28 February and 1 March 1900, with no 29 February
  // between them. Only year to minute are compared going in; the way back is checked with
  // EXPECT_DOUBLE_EQ.
  const TOleCase Cases[] = {
      {0.0, {1899, 12, 30, 0, 0, 0, 0}},       {1.0, {1899, 12, 31, 0, 0, 0, 0}},
      {2.5, {1900, 1, 1, 12, 0, 0, 0}},        {60.0, {1900, 2, 28, 0, 0, 0, 0}},
      {61.0, {1900, 3, 1, 0, 0, 0, 0}},        {36526.0, {2000, 1, 1, 0, 0, 0, 0}},
      {45000.75, {2023, 3, 15, 18, 0, 0, 0}},  {-1.25, {1899, 12, 29, 6, 0, 0, 0}},
      {-2.75, {1899, 12, 28, 18, 0, 0, 0}},    {-657434.0, {100, 1, 1, 0, 0, 0, 0}},
      {2958465.0, {9999, 12, 31, 0, 0, 0, 0}},
  };
  for (const TOleCase& Case : Cases) {
    const TKTCalendarTime Time = OleDateToCalendar(Case.Value).value();
    EXPECT_EQ(Time.Year, Case.Time.Year) << Case.Value;
    EXPECT_EQ(Time.Month, Case.Time.Month) << Case.Value;
    EXPECT_EQ(Time.Day, Case.Time.Day) << Case.Value;
    EXPECT_EQ(Time.Hour, Case.Time.Hour) << Case.Value;
    EXPECT_EQ(Time.Minute, Case.Time.Minute) << Case.Value;
    EXPECT_DOUBLE_EQ(OleDateFromCalendar(Case.Time), Case.Value);
  }
}

TEST(DataTypeTest, OleFractionsBeforeTheEpochCountForwardAndRoundToMilliseconds) {
  // -0.5 and 0.5 are both noon of day 0.
  EXPECT_EQ(OleDateToCalendar(-0.5)->Day, 30);
  EXPECT_EQ(OleDateToCalendar(-0.5)->Hour, 12);
  const TKTCalendarTime Time =
      OleDateToCalendar(OleDateFromCalendar({2024, 2, 29, 23, 59, 59, 999})).value();
  EXPECT_EQ(Time.Day, 29);
  EXPECT_EQ(Time.Millisecond, 999);
  // Just short of midnight rounds up into the next calendar day, on both sides of the epoch.
  const TKTCalendarTime Late = OleDateToCalendar(3.0 - 1e-10).value();
  EXPECT_EQ(Late.Day, 2);
  EXPECT_EQ(Late.Month, 1);
  EXPECT_EQ(Late.Hour, 0);
  // The value is -1.9999999999. Its whole part -1 gives 29 December, and its fraction counted
  // forward gives 23:59:59.99999…, which rounds up to 30 December at 00:00.
  const TKTCalendarTime Early = OleDateToCalendar(-1.0 - (1.0 - 1e-10)).value();
  EXPECT_EQ(Early.Day, 30);
  EXPECT_EQ(Early.Hour, 0);
}

// Values that another program can store in a REAL column: only the years 1 to 9999 have a
// calendar form, judged after rounding to the millisecond.
TEST(DataTypeTest, OleDatesOutsideTheYears1To9999HaveNoCalendarForm) {
  // -693594.0 is the day before 1 January of year 1, and 2958466.0 is 1 January 10000.
  // 2958465.999999999 lacks about 0.0001 ms of that day, so it rounds to 2958466 and is out too.
  const double Outside[] = {std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            -1e20,
                            1e300,
                            9.3e18,
                            -693594.0,
                            2958466.0,
                            2958465.999999999};
  for (const double Value : Outside) {
    EXPECT_FALSE(OleDateToCalendar(Value).has_value()) << Value;
    EXPECT_FALSE(OleDateToTm(Value).has_value()) << Value;
  }
  const TKTCalendarTime First = OleDateToCalendar(-693593.0).value();
  EXPECT_EQ(First.Year, 1);
  EXPECT_EQ(First.Month, 1);
  EXPECT_EQ(First.Day, 1);
  EXPECT_EQ(OleDateToTm(-693593.0)->tm_wday, 1);  // Monday
  // 0.9999 of a day is 8.64 seconds short of midnight, 23:59:51, so it stays in the year 9999.
  const TKTCalendarTime Last = OleDateToCalendar(2958465.9999).value();
  EXPECT_EQ(Last.Year, 9999);
  EXPECT_EQ(Last.Hour, 23);
}

TEST(DataTypeTest, OleDateNowIsTheLocalTime) {
  const TDateTime Now = OleDateNow();
  const std::time_t Seconds = std::time(nullptr);
  std::tm Local{};
  localtime_r(&Seconds, &Local);
  // The expected value is built from localtime_r with zero milliseconds. The two-second margin,
  // 2/86400 of a day, covers that dropped part and the time between the two readings.
  const TDateTime Expected =
      OleDateFromCalendar({Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Local.tm_hour,
                           Local.tm_min, Local.tm_sec, 0});
  EXPECT_NEAR(Now, Expected, 2.0 / 86400.0);
}

TEST(DataTypeTest, BrokenDownTimeHasWeekdayAndDayOfYear) {
  // tm fields follow the C rules. tm_year counts from 1900, so 1899 gives -1. tm_yday starts at 0,
  // so 30 December of a common year is 363. tm_wday counts from Sunday as 0, so 6 is Saturday.
  const std::tm Epoch = OleDateToTm(0.0).value();
  EXPECT_EQ(Epoch.tm_wday, 6);  // Saturday
  EXPECT_EQ(Epoch.tm_yday, 363);
  EXPECT_EQ(Epoch.tm_year, -1);
  const std::tm Before = OleDateToTm(-1.25).value();
  EXPECT_EQ(Before.tm_wday, 5);
  EXPECT_EQ(Before.tm_hour, 6);
  const std::tm Leap = OleDateToTm(OleDateFromCalendar({2024, 12, 31, 0, 0, 0, 0})).value();
  EXPECT_EQ(Leap.tm_wday, 2);  // Tuesday
  // 2024 is a leap year, so 31 December is day index 365.
  EXPECT_EQ(Leap.tm_yday, 365);
}

}  // namespace
