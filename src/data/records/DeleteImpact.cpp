/*
 * Builds the delete question's sentence from counts of versions and items, counting a software's
 * rows in the repository database.
 */
#include "data/records/DeleteImpact.h"

#include "data/records/Repository.h"

std::string DeleteImpactText(std::int32_t Versions, std::int32_t Items) {
  std::string Text;
  AppendDeleteImpact(Text, {}, Versions, Items);
  return Text;
}

std::string SoftwareDeleteImpactText(std::int32_t SoftwareID) {
  IKDbConnection& DataBase = RepositoryDataBase();
  DataBase.AddParamInt(":S", SoftwareID);
  const std::int64_t Versions =
      std::stoll(DataBase.GetTableString("SELECT COUNT(*) FROM Versions WHERE SoftwareID=:S"));
  // Items whose version is gone are listed nowhere: they are not counted.
  DataBase.AddParamInt(":S", SoftwareID);
  // Each COUNT(*) comes back as text and is parsed by std::stoll, which throws on text that is not
  // a number.
  const std::int64_t Items = std::stoll(
      DataBase.GetTableString("SELECT COUNT(*) FROM Items WHERE SoftwareID=:S AND VersionID IN "
                              "(SELECT ID FROM Versions WHERE SoftwareID=:S)"));
  // ToInt32 narrows both counts.
  return DeleteImpactText(ToInt32(Versions), ToInt32(Items));
}
