// The browser tests' fixture (a real database file in a private folder, the fake engine with
// both schemes registered as the main window registers them, errors shown to the user
// collected), with the database folder in the settings as the program keeps it, so that
// backups find the file.
#pragma once

#include <optional>
#include <string>

#include "support/BrowserTestSupport.h"
#include "support/Faults.h"
#include "support/Files.h"
#include "support/SQLiteQuery.h"

class TCommandFixture : public BrowserTest {
 protected:
  void SetUp() override;

  std::string DataBaseFile() const { return FFolder + "ordwell.db"; }
  // One request through the engine, answered and read like a page request.
  TFakeAnswer Issue(const std::string& Url, std::optional<std::string> Body = std::nullopt) {
    return FEngine->Issue(Url, std::move(Body));
  }
};

// True when the answer tells the page that something was stored.
inline bool ClaimsSuccess(const TFakeAnswer& Answer) {
  return Answer.Body.find("Success;") != std::string::npos;
}
