// Adds the products of a JSON file (docs/json-format.md) to GlobalDataBase as new rows: new
// IDs, each version under its new product and each item under its new version. The whole
// file is checked before anything is written, and everything is written in one transaction,
// so a bad file or a failure half-way changes nothing. No GTK here.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The file is not JSON of the format, or could not be added; the message says which entry.
class EKImportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TKTImportResult {
  // The new IDs of the products, in the file's order.
  std::vector<std::int32_t> SoftwareIDs;
  int Versions = 0;
  int Items = 0;
};

TKTImportResult ImportJson(std::string_view Text);
// Reads FileName and imports it; "-" reads standard input.
TKTImportResult ImportJsonFile(const std::string& FileName);
// What an import did, in words: "Imported 1 software (new ID 7) with 1 version and 3 items
// from "FILE"".
std::string ImportResultText(const TKTImportResult& Result, const std::string& FileName);
