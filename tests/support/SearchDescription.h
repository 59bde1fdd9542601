// A search result as text: everything it shows, in its order, with the names the pages print
// beside an item, so that two results compare as the user would see them.
#pragma once

#include <string>

#include "data/search/Search.h"

inline std::string DescribeSearchResult(const TKTSearchResult& Result) {
  const TKTSearchSnapshot& Data = *Result.Snapshot;
  std::string Out;
  for (const std::size_t Slot : Result.Softwares) {
    const TKTSoftware& Row = Data.Softwares[Slot];
    Out += "S" + std::to_string(Row.ID) + " " + Row.SoftwareName + "|" + Row.Notes + "\n";
  }
  for (const std::size_t Slot : Result.Versions) {
    const TKTSearchVersion& Row = Data.Versions[Slot];
    Out += "V" + std::to_string(Row.Version.ID) + " " + Row.Version.VersionString + "|" +
           Row.Version.VersionName + "\n";
  }
  for (const TKTSearchItem& Row : Result.Items) {
    const TKTSoftware* Software = Data.FindSoftware(Row.SoftwareID);
    const TKTSearchVersion* Version = Data.FindVersion(Row.VersionID);
    Out += "I" + std::to_string(Row.Item.ID) + " " + (Software ? Software->SoftwareName : "?") +
           "/" + (Version ? Version->Version.VersionString : "?") + " " + Row.Item.SortDescription +
           "|" + Row.Item.Notes + " " + std::to_string(Row.Item.ItemType) +
           std::to_string(Row.Item.Status) + "\n";
  }
  return Out;
}
