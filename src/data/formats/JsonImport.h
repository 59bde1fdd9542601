// Adds the products of a JSON file (docs/json-format.md) to GlobalDataBase as new rows: new
// IDs, each version under its new product and each item under its new version. The whole
// file is read and checked before anything is written (a caller backs up in between), and
// everything is written in one transaction, so a bad file or a failure half-way changes
// nothing. Nothing of the file is kept but its text and the row being added: the check and
// the writing walk the text with TKTJsonReader. No GTK here.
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

// The text of a JSON file, checked whole: adding it can then fail only in the database.
class TKCJsonImport {
 public:
  // Checks Text; EKImportError says what is wrong and where.
  explicit TKCJsonImport(std::string Text);
  // Adds the products in one transaction: all of them, or nothing on failure.
  TKTImportResult Add() const;

 private:
  std::string FText;
};

// Reads FileName and checks it; "-" reads standard input. Only a regular file is read: a
// folder, device, FIFO or socket is refused without waiting for a writer. Input beyond
// JsonMaxText is refused, and reading stops at a NUL byte, which no JSON text holds.
TKCJsonImport ReadJsonImport(const std::string& FileName);

// Checks Text and adds it.
TKTImportResult ImportJson(std::string_view Text);
// What an import did, in words: "Imported 1 software (new ID 7) with 1 version and 3 items
// from "FILE"".
std::string ImportResultText(const TKTImportResult& Result, const std::string& FileName);
