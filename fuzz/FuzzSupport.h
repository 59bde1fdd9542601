// What the fuzz targets share: requests and post data without an engine, a private
// folder, a database with the schema, and the markup checks of generated pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/records/DataType.h"
#include "support/FakeEngine.h"

// Stops the run with a message (libFuzzer then keeps the input as a crash).
[[noreturn]] void FuzzFail(const std::string& Message);
inline void FuzzCheck(bool Condition, const std::string& Message) {
  if (!Condition) FuzzFail(Message);
}

// Requests and post data come from the fake engine of the tests (support/FakeEngine.h):
// TFakeRequest and MakeFakePostData.

// A folder of its own under the temporary folder, made once per process; with a trailing "/".
const std::string& FuzzFolder();

// A new database with the schema, held in memory, opened as GlobalDataBase with
// GlobalDataAccess over it.
void OpenFuzzDataBase();
// Empties the three tables and stores one software (name and notes: Texts[0] and [1]) with
// one version (string and name: [2], [3]) and one item of each of Types (short description
// and notes: [4], [5]).
struct TStoredRecords {
  std::int32_t SoftwareID = 0;
  std::int32_t VersionID = 0;
};
TStoredRecords StoreTexts(const std::vector<std::string>& Texts,
                          std::initializer_list<TKTItemType> Types);

// The input cut at each '\0' into exactly Count texts (missing ones empty, the rest of the
// input in the last).
std::vector<std::string> SplitFields(const std::uint8_t* Data, std::size_t Size, std::size_t Count);

// How many of each markup-significant character (< > " ') the text holds. Two pages built
// from the same template with different stored texts must give the same counts when every
// stored text is escaped.
struct TMarkupCount {
  std::size_t Less = 0, Greater = 0, Quote = 0, Apostrophe = 0;
  bool operator==(const TMarkupCount&) const = default;
};
TMarkupCount CountMarkup(std::string_view Text);
std::string Describe(const TMarkupCount& Count);

// True when Text is well-formed UTF-8.
bool IsUtf8(std::string_view Text);
