// The services that the command handler asks of the main window.
#pragma once

#include <cstdint>
#include <string>

#include "data/records/DataType.h"

class TKCPageRest;
class TKCUndoBarNote;

class IKIOrdwellSchemeHandle {
 public:
  virtual std::int32_t AddVersion(std::int32_t SoftwareID, const TKTVersion& Version) = 0;
  virtual std::int32_t EditVersion(std::int32_t SoftwareID, std::int32_t VersionID) = 0;
  virtual std::int32_t EditItem(std::int32_t SoftwareID, std::int32_t VersionID,
                                std::int32_t ItemID) = 0;
  virtual std::int32_t AddSoftware() = 0;
  virtual std::int32_t BackUp() = 0;
  virtual std::int32_t SynchronizeData() = 0;
  virtual void Export(std::int32_t SoftwareID) = 0;
  // Asks for a file and writes the Markdown release notes of SoftwareID to it.
  virtual void ReleaseNotes(std::int32_t SoftwareID) = 0;
  // A page's write was stored: what the window shows about the data (the tree's counts of open
  // items) catches up. Nothing by default.
  virtual void DataChanged() {}
  // Products came back (the recover page): the window lists its products again. Nothing by
  // default.
  virtual void SoftwareListChanged() {}
  // Shows help.htm in a window of the program's own, for when nothing on the desktop opens
  // the help; false (the default) when it cannot.
  virtual bool ShowHelpHere() { return false; }
  // Where the undo step of a delete waits for the list page that answers it, kept between
  // requests. None by default: a delete then shows no bar.
  virtual TKCUndoBarNote* UndoBarNote() { return nullptr; }
  // Where the rest of a long list page waits for that page's script, kept between requests.
  // None by default: every page then comes whole.
  virtual TKCPageRest* PageRest() { return nullptr; }
  // Asked before every command: whether the database open is still the file at its path.
  // When another program replaced it or it is gone, the window has acted on it and the
  // answer is the message that a write, whose page was built from the file before, is
  // refused with; "" otherwise (the default).
  virtual std::string CheckDataBaseFile() { return ""; }

 protected:
  // Not owned through this interface: the main window outlives every request.
  ~IKIOrdwellSchemeHandle() = default;
};
