#include "app/SearchCommand.h"

#include <stdexcept>

#include "base/VisibleText.h"
#include "data/Store.h"

int PrintSearchResults(const std::string& Query, std::ostream& Out) {
  // Only the short description is printed: the index has it, no notes are read.
  const TKTSearchResult Result = DataStore().Search(Query, 0);
  if (Result.Items.empty()) return 1;
  const TKTSearchSnapshot& Data = *Result.Snapshot;
  std::string Line;
  for (const TKTSearchItem& Row : Result.Items) {
    const TKTSoftware* Software = Data.FindSoftware(Row.SoftwareID);
    const TKTSearchVersion* Version = Data.FindVersion(Row.VersionID);
    Line.clear();
    // A stored text may not break the line or the columns, nor drive the terminal: every
    // control character in it is shown escaped, tabs and line breaks too.
    AppendVisibleText(Line, Software ? Software->SoftwareName : std::string());
    Line += '\t';
    AppendVisibleText(Line, Version ? Version->Version.VersionString : std::string());
    Line += "\t#" + std::to_string(Row.Item.ID) + '\t' + ItemTypeCaption(Row.Item.ItemType) + '\t' +
            StatusCaption(Row.Item.Status) + '\t';
    AppendVisibleText(Line, Row.Item.SortDescription);
    Line += '\n';
    Out << Line;
  }
  Out.flush();
  if (!Out) throw std::runtime_error("The results could not be written to standard output");
  return 0;
}
