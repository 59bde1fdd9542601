#include "app/SearchCommand.h"

#include <stdexcept>

#include "data/DataBase.h"
#include "data/IDataAccess.h"
#include "data/Search.h"

namespace {

// A field may not break the line or the columns.
void AppendField(std::string& Line, const std::string& Text) {
  for (const char Char : Text)
    Line.push_back(Char == '\t' || Char == '\n' || Char == '\r' ? ' ' : Char);
}

}  // namespace

int PrintSearchResults(const std::string& Query, std::ostream& Out) {
  const TKTSearchResult Result = GlobalDataAccess->GetSearch()->Find(*GlobalDataBase, Query);
  if (Result.Items.empty()) return 1;
  const TKTSearchSnapshot& Data = *Result.Snapshot;
  std::string Line;
  for (const std::size_t Index : Result.Items) {
    const TKTSearchItem& Row = Data.Items[Index];
    const TKTSoftware* Software = Data.FindSoftware(Row.SoftwareID);
    const TKTSearchVersion* Version = Data.FindVersion(Row.VersionID);
    Line.clear();
    AppendField(Line, Software ? Software->SoftwareName : std::string());
    Line += '\t';
    AppendField(Line, Version ? Version->Version.VersionString : std::string());
    Line += "\t#" + std::to_string(Row.Item.ID) + '\t' + ItemTypeCaption(Row.Item.ItemType) + '\t' +
            StatusCaption(Row.Item.Status) + '\t';
    AppendField(Line, Row.Item.SortDescription);
    Line += '\n';
    Out << Line;
  }
  Out.flush();
  if (!Out) throw std::runtime_error("The results could not be written to standard output");
  return 0;
}
