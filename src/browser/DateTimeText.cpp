#include "browser/DateTimeText.h"

#include <langinfo.h>

#include <ctime>
#include <optional>

namespace {

std::string FormatTime(const char* Format, const std::tm& Time) {
  char Buffer[128];
  const std::size_t Length = std::strftime(Buffer, sizeof Buffer, Format, &Time);
  return std::string(Buffer, Length);
}

}  // namespace

// The user's regional formats are the C library's locale data for LC_TIME (the program
// calls setlocale at start): D_FMT is the short date, T_FMT the long time.
std::string DateTimeText(TDateTime Value) {
  const std::optional<TKTCalendarTime> Calendar = OleDateToCalendar(Value);
  const std::optional<std::tm> Time = OleDateToTm(Value);
  if (!Calendar || !Time) return std::string();
  std::string Text = FormatTime(nl_langinfo(D_FMT), *Time);
  if (Calendar->Hour == 0 && Calendar->Minute == 0 && Calendar->Second == 0 &&
      Calendar->Millisecond == 0) {
    return Text;
  }
  Text.push_back(' ');
  Text.append(FormatTime(nl_langinfo(T_FMT), *Time));
  return Text;
}
