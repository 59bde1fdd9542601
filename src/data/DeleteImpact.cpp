/*
 * Words the sentence a delete question adds about the rows under the one deleted, counting a
 * software's versions and items in the repository database.
 */
#include "data/DeleteImpact.h"

#include "data/Repository.h"

namespace {

std::string Counted(std::int32_t Count, const char* Noun) {
  return std::to_string(Count) + " " + Noun + (Count == 1 ? "" : "s");
}

}  // namespace

std::string DeleteImpactText(std::int32_t Versions, std::int32_t Items) {
  // Counts of zero or below are left out: (0, 3) gives "It has 3 items.", (2, 1) gives "It has 2
  // versions and 1 item."
  if (Versions <= 0 && Items <= 0) return std::string();
  std::string Text = "It has ";
  if (Versions > 0) Text += Counted(Versions, "version");
  if (Versions > 0 && Items > 0) Text += " and ";
  if (Items > 0) Text += Counted(Items, "item");
  return Text + ".";
}

std::string SoftwareDeleteImpactText(std::int32_t SoftwareID) {
  TSQLiteDatabase& DataBase = RepositoryDataBase();
  // COUNT(*) comes back as text; stoll reads it as 64-bit and ToInt32 narrows it before
  // DeleteImpactText.
  const std::int64_t Versions = std::stoll(DataBase.GetTableString(
      FormatStatement("SELECT COUNT(*) FROM Versions WHERE SoftwareID=%d", {SoftwareID})));
  // Items whose version is gone are listed nowhere: they are not counted.
  const std::int64_t Items = std::stoll(DataBase.GetTableString(
      FormatStatement("SELECT COUNT(*) FROM Items WHERE SoftwareID=%d AND VersionID IN "
                      "(SELECT ID FROM Versions WHERE SoftwareID=%d)",
                      {SoftwareID, SoftwareID})));
  return DeleteImpactText(ToInt32(Versions), ToInt32(Items));
}
