/*
 * Support for the fuzz targets: a failed check prints its message and aborts the process, and
 * FuzzFolder makes one private temporary folder per process, points the XDG config and data homes
 * into it and removes it at exit. OpenFuzzDataBase installs an in-memory SQLite database with the
 * schema as the global database and data access, and StoreTexts must come after it, since it
 * writes through those globals. The remaining helpers split a fuzz input into fields, count markup
 * characters and check UTF-8.
 */
#include "FuzzSupport.h"

#include <glib.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>

#include "data/DataAccess.h"
#include "data/records/IDataAccess.h"
#include "data/sqlite/DataBase.h"

// Aborting rather than throwing ends the run at the failing input, so no caller can catch and hide
// the failure.
void FuzzFail(const std::string& Message) {
  std::fprintf(stderr, "fuzz check failed: %s\n", Message.c_str());
  std::abort();
}

const std::string& FuzzFolder() {
  // Kept until the process ends (the clean-up at exit still needs it): held, never freed.
  static const std::string* const Folder = [] {
    std::string Pattern = (std::filesystem::temp_directory_path() / "ordwell-fuzz-XXXXXX").string();
    if (!mkdtemp(Pattern.data())) throw std::runtime_error("mkdtemp failed");
    // The settings store and data home stay inside the folder too.
    setenv("XDG_CONFIG_HOME", (Pattern + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (Pattern + "/data").c_str(), 1);
    // The trailing slash lets callers append file names directly.
    auto* Path = new std::string(Pattern + "/");
    // The handler runs only after the static is initialised, so its call to FuzzFolder returns the
    // same path; errors from the removal are ignored.
    std::atexit([] {
      std::error_code Error;
      std::filesystem::remove_all(FuzzFolder(), Error);
    });
    return Path;
  }();
  return *Folder;
}

void OpenFuzzDataBase() {
  // In memory: a file, even with unsafe writes, held the targets to about 1,000 inputs a
  // second; the statements and the code above them are the same.
  auto DataBase = std::make_unique<TSQLiteDatabase>(":memory:");
  CreateSchema(*DataBase);
  GlobalDataBase = std::move(DataBase);
  GlobalDataAccess = std::make_shared<TKCDataAccess>();
}

// Texts needs at least six entries (indices 0 to 5), and the global database must already be open.
TStoredRecords StoreTexts(const std::vector<std::string>& Texts,
                          std::initializer_list<TKTItemType> Types) {
  // AUTOINCREMENT keeps counting, so the IDs are read back rather than assumed.
  GlobalDataBase->ExecSQL("DELETE FROM software");
  GlobalDataBase->ExecSQL("DELETE FROM versions");
  GlobalDataBase->ExecSQL("DELETE FROM Items");
  TStoredRecords Stored;
  TKTSoftware Software;
  Software.SoftwareName = Texts[0];
  Software.Notes = Texts[1];
  GlobalDataAccess->GetSoftwares()->InsertSoftware(Software);
  TKTSoftwares Softwares;
  // After the deletes this is the only product, so back() is the one just inserted.
  GlobalDataAccess->GetSoftwares()->GetSoftwareList(Softwares);
  Stored.SoftwareID = Softwares.back().ID;

  TKTVersion Version;
  Version.VersionString = Texts[2];
  Version.VersionName = Texts[3];
  Version.StartTime = 45000.5;
  Version.EndTime = 45001.0;
  FuzzCheck(GlobalDataAccess->GetVersions()->InsertVersion(Stored.SoftwareID, Version) == 0,
            "version not stored");
  TKTVersions Versions;
  GlobalDataAccess->GetVersions()->GetVersionList(Stored.SoftwareID, Versions);
  Stored.VersionID = Versions.back().ID;

  // Each listed type stores one item with the same texts; an empty list stores none.
  for (const TKTItemType Type : Types) {
    TKTItem Item;
    Item.ItemType = Type;
    Item.SortDescription = Texts[4];
    Item.Notes = Texts[5];
    Item.CreatedTime = 45000.75;
    FuzzCheck(
        GlobalDataAccess->GetItems()->InsertItem(Stored.SoftwareID, Stored.VersionID, Item) == 0,
        "item not stored");
  }
  return Stored;
}

// The last field takes the rest of the input, zeros included: "a\0b\0c\0d" with Count 3 gives "a",
// "b", "c\0d". When the input runs out first, the remaining fields stay empty.
std::vector<std::string> SplitFields(const std::uint8_t* Data, std::size_t Size,
                                     std::size_t Count) {
  std::vector<std::string> Fields(Count);
  const std::string_view Input(reinterpret_cast<const char*>(Data), Size);
  std::size_t Start = 0;
  for (std::size_t I = 0; I < Count && Start <= Input.size(); ++I) {
    std::size_t End = I + 1 == Count ? Input.size() : Input.find('\0', Start);
    if (End == std::string_view::npos) End = Input.size();
    Fields[I] = std::string(Input.substr(Start, End - Start));
    Start = End + 1;
  }
  return Fields;
}

TMarkupCount CountMarkup(std::string_view Text) {
  TMarkupCount Count;
  for (const char C : Text) {
    Count.Less += C == '<';
    Count.Greater += C == '>';
    Count.Quote += C == '"';
    Count.Apostrophe += C == '\'';
  }
  return Count;
}

std::string Describe(const TMarkupCount& Count) {
  return "< " + std::to_string(Count.Less) + ", > " + std::to_string(Count.Greater) + ", \" " +
         std::to_string(Count.Quote) + ", ' " + std::to_string(Count.Apostrophe);
}

bool IsUtf8(std::string_view Text) {
  // g_utf8_validate stops at a zero byte, which is well-formed UTF-8: check each piece.
  while (!Text.empty()) {
    // With no zero byte, Zero is the whole length; the min in remove_prefix keeps the step within
    // the text, so "ab\0" checks "ab" and then ends.
    const std::size_t Zero = std::min(Text.find('\0'), Text.size());
    if (!g_utf8_validate(Text.data(), static_cast<gssize>(Zero), nullptr)) return false;
    Text.remove_prefix(std::min(Zero + 1, Text.size()));
  }
  return true;
}
