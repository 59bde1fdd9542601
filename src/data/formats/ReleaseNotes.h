// Release notes of one software in Markdown, in the Keep a Changelog 1.1.0 form: one
// section per finished version (newest first, dated by its end), one "Unreleased" section
// for the finished items of the versions not finished yet, and under each the finished needs
// as "Added" and the finished bugs and fixed entries as "Fixed". Nothing unfinished is ever
// listed as released. No GTK here: the window and the command line both use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/records/DataType.h"

// One version with all its items, whatever their status and type.
struct TKTReleaseVersion {
  TKTVersion Version;
  TKTItems Items;
};

// Stored text as Markdown that reads as it was typed: the characters Markdown would take as
// markup are escaped with a backslash, and line breaks become spaces.
std::string MarkdownText(const std::string& Text);

// The release notes of SoftwareName; WithNotes adds each item's notes as an indented
// paragraph under its line.
std::string ReleaseNotesMarkdown(const std::string& SoftwareName,
                                 const std::vector<TKTReleaseVersion>& Versions, bool WithNotes);

// The release notes of SoftwareID read through GlobalDataAccess.
std::string SoftwareReleaseNotes(std::int32_t SoftwareID, bool WithNotes);

// Writes the release notes of SoftwareID to Target through TKCReplaceFile, with the target
// checks of the report export (EKFileTransfer, EKTargetExists).
void ExportReleaseNotes(std::int32_t SoftwareID, const std::string& Target, bool AllowReplace,
                        bool WithNotes);
