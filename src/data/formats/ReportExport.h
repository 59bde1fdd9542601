// The HTML report of one software product written to a file, shared by the main window
// and the command line.
#pragma once

#include <cstdint>
#include <string>

#include "data/files/TransferTarget.h"

// Writes the HTML report of SoftwareID (GlobalDataAccess) to Target. The report is
// written beside Target first and takes Target's place only when it is complete, so a
// failed export leaves an existing Target untouched. An existing Target is refused
// unless AllowReplace, the database file always.
void ExportSoftwareReport(std::int32_t SoftwareID, const std::string& Target, bool AllowReplace);
