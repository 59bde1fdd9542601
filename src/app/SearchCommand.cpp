#include "app/SearchCommand.h"

#include <stdexcept>

#include "base/VisibleText.h"
#include "data/Store.h"

int PrintSearchResults(const std::string& Query, std::ostream& Out) {
  // Written as found: the index has every field a line shows, and no hit is kept.
  std::size_t Found = 0;
  std::string Line;
  DataStore().SearchEach(Query, [&](const TKTSearchSnapshot& Data, const TKTSearchItemFields& Row,
                                    std::string_view Description) {
    ++Found;
    const TKTSoftware* Software = Data.FindSoftware(Row.SoftwareID);
    const TKTSearchVersion* Version = Data.FindVersion(Row.VersionID);
    Line.clear();
    // A stored text may not break the line or the columns, nor drive the terminal: every
    // control character in it is shown escaped, tabs and line breaks too.
    AppendVisibleText(Line, Software ? Software->SoftwareName : std::string());
    Line += '\t';
    AppendVisibleText(Line, Version ? Version->Version.VersionString : std::string());
    Line += "\t#" + std::to_string(Row.ID) + '\t' +
            ItemTypeCaption(static_cast<TKTItemType>(Row.Type)) + '\t' +
            StatusCaption(static_cast<TKTStatus>(Row.Status)) + '\t';
    AppendVisibleText(Line, Description);
    Line += '\n';
    Out << Line;
  });
  if (Found == 0) return 1;
  Out.flush();
  if (!Out) throw std::runtime_error("The results could not be written to standard output");
  return 0;
}
