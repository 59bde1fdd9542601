// One product with its versions and items as JSON (docs/json-format.md), read from
// GlobalDataBase. No GTK here: the window and the command line share it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "data/records/DataType.h"

// The ISO 8601 local date-time of a stored time ("2023-03-15T12:00:00.000"), or empty when
// the number has no calendar form.
std::string JsonTimeText(TDateTime Value);

// Receives the JSON document in pieces, in order.
using TKTJsonSink = std::function<void(std::string_view Piece)>;

// Writes the JSON document of SoftwareID to Sink as it reads the rows, in pieces of about
// 64 KB, so its memory does not grow with the product; the rows are read in one transaction.
// Raises EKFileTransfer when no product has that ID or a row cannot be written as JSON, once
// the pieces before that row have been handed on.
void WriteSoftwareJson(std::int32_t SoftwareID, const TKTJsonSink& Sink);

// The whole JSON document of SoftwareID, ending with a line break. Raises EKFileTransfer
// when no product has that ID or a row cannot be written as JSON.
std::string SoftwareToJson(std::int32_t SoftwareID);

// Writes SoftwareToJson to Target through TKCReplaceFile, with the target checks of the
// backup and the report (CheckTransferTarget): the database file always refused, an existing file
// unless AllowReplace.
void ExportSoftwareJson(std::int32_t SoftwareID, const std::string& Target, bool AllowReplace);
