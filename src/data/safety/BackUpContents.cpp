/*
 * Describes a backup file before it is restored. It refuses the database in use, checks the file,
 * and then reports the file's modification time and the row counts of three tables. A second
 * function turns that description into one sentence.
 */
#include "data/safety/BackUpContents.h"

#include <glib.h>
#include <sys/stat.h>

#include "base/GLibPtr.h"
#include "data/files/TransferTarget.h"
#include "data/safety/Restore.h"
#include "data/sqlite/SQLiteTable.h"

namespace {

// Local modification time to the minute, or "" when stat or formatting fails, which then reads "It
// was saved on  and holds ...".
std::string FileDate(const std::string& FileName) {
  struct stat Status {};
  if (::stat(FileName.c_str(), &Status) != 0) return "";
  const TGDateTimePtr Time(g_date_time_new_from_unix_local(Status.st_mtime));
  if (!Time) return "";
  const TGCharPtr Text(g_date_time_format(Time.get(), "%Y-%m-%d %H:%M"));
  return Text ? Text.get() : "";
}

// Counted(1, "item") gives "1 item", and Counted(0, "item") gives "0 items".
std::string Counted(std::int64_t Count, const char* Noun) {
  return std::to_string(Count) + " " + Noun + (Count == 1 ? "" : "s");
}

}  // namespace

TKTBackUpContents DescribeBackUp(const std::string& FileName) {
  // Refused before anyone is asked, with the restore's own words.
  if (IsDataBaseFile(FileName))
    throw EKFileTransfer("\"" + FileName +
                         "\" is the database in use: there is nothing to restore");
  // Runs before the file is opened for counting.
  CheckOrdwellDataBase(FileName);
  TKTBackUpContents Contents;
  Contents.Date = FileDate(FileName);
  TSQLiteDatabase File(FileName, TSQLiteOpenMode::ReadOnly);
  const auto Count = [&File](const char* Table) {
    // count(*) comes back as text and is converted to a 64-bit number.
    return std::stoll(File.GetTableString(std::string("SELECT count(*) FROM ") + Table));
  };
  Contents.Products = Count("software");
  Contents.Versions = Count("versions");
  Contents.Items = Count("Items");
  return Contents;
}

std::string BackUpContentsText(const TKTBackUpContents& Contents) {
  // Example: date "2020-01-02 10:30", with 1 product, 4 versions and 0 items, gives "It was saved
  // on 2020-01-02 10:30 and holds 1 product, 4 versions and 0 items."
  return "It was saved on " + Contents.Date + " and holds " +
         Counted(Contents.Products, "product") + ", " + Counted(Contents.Versions, "version") +
         " and " + Counted(Contents.Items, "item") + ".";
}
