#include "data/formats/ReleaseNotes.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "base/ReplaceFile.h"
#include "base/VisibleText.h"
#include "data/files/TransferTarget.h"
#include "data/records/IDataAccess.h"

namespace {

// Characters that start or end inline markup, entities, raw HTML, links or headings' closing
// sequences anywhere in a line.
bool IsInlineMarkup(char C) {
  switch (C) {
    case '\\':
    case '`':
    case '*':
    case '_':
    case '[':
    case ']':
    case '<':
    case '>':
    case '#':
    case '&':
    case '|':
    case '~':
    case '!':
      return true;
    default:
      return false;
  }
}

// The text of one line with its markup characters escaped and its control characters shown
// escaped: the notes are read on a terminal too ("--changelog -"). A tab is only a blank in
// a line. The escapes ("\x1b") come after the markup's, so they stay as they are: a backslash
// before a letter is a backslash in Markdown.
std::string EscapeInline(const std::string& Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (char C : Text) {
    if (IsInlineMarkup(C)) Out += '\\';
    Out += C;
  }
  return VisibleText(Out, "\t");
}

// A line, or the text after an item's "- ", starts a block of its own after "-", "+", "=" or "1."
// and "1)": the marker is escaped so it stays text.
std::string EscapeLineStart(std::string Line) {
  if (Line.empty()) return Line;
  if (Line[0] == '-' || Line[0] == '+' || Line[0] == '=') return "\\" + Line;
  const std::size_t Digits = Line.find_first_not_of("0123456789");
  if (Digits != 0 && Digits != std::string::npos && (Line[Digits] == '.' || Line[Digits] == ')'))
    Line.insert(Digits, "\\");
  return Line;
}

std::string Trim(const std::string& Text) {
  const std::size_t First = Text.find_first_not_of(" \t\r");
  if (First == std::string::npos) return std::string();
  const std::size_t Last = Text.find_last_not_of(" \t\r");
  return Text.substr(First, Last - First + 1);
}

// The notes as a paragraph indented under their item: each line trimmed (leading spaces
// would make code, trailing ones a hard break), empty lines kept as paragraph breaks.
std::string NotesParagraph(const std::string& Notes) {
  std::string Out;
  std::size_t Start = 0;
  bool PendingBreak = false;
  while (Start <= Notes.size()) {
    std::size_t End = Notes.find('\n', Start);
    if (End == std::string::npos) End = Notes.size();
    const std::string Line = Trim(Notes.substr(Start, End - Start));
    Start = End + 1;
    if (Line.empty()) {
      PendingBreak = !Out.empty();
      continue;
    }
    if (PendingBreak) Out += "\n";
    PendingBreak = false;
    Out += "  " + EscapeLineStart(EscapeInline(Line)) + "\n";
  }
  return Out;
}

std::string IsoDate(TDateTime Value) {
  const std::optional<TKTCalendarTime> Time = OleDateToCalendar(Value);
  if (!Time) return std::string();
  char Text[16];
  std::snprintf(Text, sizeof Text, "%04d-%02d-%02d", Time->Year, Time->Month, Time->Day);
  return Text;
}

struct TKTSections {
  std::vector<const TKTItem*> Added;
  std::vector<const TKTItem*> Fixed;
};

void Collect(const TKTItems& Items, TKTSections& Sections) {
  std::vector<const TKTItem*> Finished;
  for (const TKTItem& Item : Items) {
    if (Item.Status == stFinished) Finished.push_back(&Item);
  }
  std::stable_sort(Finished.begin(), Finished.end(),
                   [](const TKTItem* A, const TKTItem* B) { return A->ID < B->ID; });
  for (const TKTItem* Item : Finished) {
    if (Item->ItemType == itNeed) Sections.Added.push_back(Item);
    if (Item->ItemType == itBug || Item->ItemType == itFixed) Sections.Fixed.push_back(Item);
  }
}

void WriteSection(std::string& Out, const char* Title, const std::vector<const TKTItem*>& Items,
                  bool WithNotes) {
  if (Items.empty()) return;
  Out += std::string("\n### ") + Title + "\n\n";
  for (const TKTItem* Item : Items) {
    Out += "- " + EscapeLineStart(MarkdownText(Item->SortDescription)) + "\n";
    if (!WithNotes) continue;
    const std::string Notes = NotesParagraph(Item->Notes);
    if (!Notes.empty()) Out += "\n" + Notes + "\n";
  }
}

void WriteVersion(std::string& Out, const std::string& Heading, const TKTSections& Sections,
                  bool WithNotes) {
  Out += "\n## " + Heading + "\n";
  WriteSection(Out, "Added", Sections.Added, WithNotes);
  WriteSection(Out, "Fixed", Sections.Fixed, WithNotes);
}

}  // namespace

std::string MarkdownText(const std::string& Text) {
  std::string Line;
  for (char C : Text) Line += (C == '\n' || C == '\r') ? ' ' : C;
  // Leading spaces would be dropped and trailing ones make a hard break.
  return EscapeInline(Trim(Line));
}

std::string ReleaseNotesMarkdown(const std::string& SoftwareName,
                                 const std::vector<TKTReleaseVersion>& Versions, bool WithNotes) {
  std::string Out = "# Changelog\n\nAll notable changes to " + MarkdownText(SoftwareName) +
                    " are listed here, in the form of Keep a Changelog 1.1.0.\n";

  std::vector<const TKTReleaseVersion*> Released;
  std::vector<const TKTReleaseVersion*> Unreleased;
  for (const TKTReleaseVersion& Version : Versions)
    (Version.Version.Status == stFinished ? Released : Unreleased).push_back(&Version);

  std::sort(Unreleased.begin(), Unreleased.end(),
            [](auto* A, auto* B) { return A->Version.ID < B->Version.ID; });
  TKTSections Pending;
  for (const TKTReleaseVersion* Version : Unreleased) Collect(Version->Items, Pending);
  if (!Pending.Added.empty() || !Pending.Fixed.empty())
    WriteVersion(Out, "[Unreleased]", Pending, WithNotes);

  // Newest first: the latest end date, then the later version among those ended the same day.
  std::sort(Released.begin(), Released.end(), [](auto* A, auto* B) {
    if (A->Version.EndTime != B->Version.EndTime) return A->Version.EndTime > B->Version.EndTime;
    return A->Version.ID > B->Version.ID;
  });
  for (const TKTReleaseVersion* Version : Released) {
    TKTSections Sections;
    Collect(Version->Items, Sections);
    std::string Heading = "[" + MarkdownText(Version->Version.VersionString) + "]";
    const std::string Date = IsoDate(Version->Version.EndTime);
    if (!Date.empty()) Heading += " - " + Date;
    WriteVersion(Out, Heading, Sections, WithNotes);
  }
  return Out;
}

std::string SoftwareReleaseNotes(std::int32_t SoftwareID, bool WithNotes) {
  if (!GlobalDataAccess) throw EKFileTransfer("No database is open");
  std::vector<TKTReleaseVersion> Versions;
  TKTVersions List;
  if (GlobalDataAccess->GetVersions()->GetVersionList(SoftwareID, List) != 0)
    throw EKFileTransfer("The versions could not be read");
  for (TKTVersion& Version : List) {
    TKTReleaseVersion& Entry = Versions.emplace_back();
    Entry.Version = std::move(Version);
    if (GlobalDataAccess->GetItems()->GetItemList(SoftwareID, Entry.Version.ID, itAll,
                                                  Entry.Items) != 0)
      throw EKFileTransfer("The items could not be read");
  }
  return ReleaseNotesMarkdown(GlobalDataAccess->GetSoftwares()->GetSoftwareName(SoftwareID),
                              Versions, WithNotes);
}

void ExportReleaseNotes(std::int32_t SoftwareID, const std::string& Target, bool AllowReplace,
                        bool WithNotes) {
  CheckTransferTarget(Target, AllowReplace, "release notes");
  if (SoftwareID < 0) throw EKFileTransfer("The software ID must not be negative");
  const std::string Markdown = SoftwareReleaseNotes(SoftwareID, WithNotes);
  try {
    TKCReplaceFile File(Target, "The release notes file");
    File.Write(Markdown);
    File.Commit();
  } catch (const std::runtime_error& Error) {
    throw EKFileTransfer(Error.what());
  }
}
