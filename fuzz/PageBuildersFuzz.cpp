// The version and item pages built from arbitrary stored texts: every text is escaped, so
// the page has exactly the markup it has with plain texts, and no stored text is taken for
// a template placeholder.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "browser/PageBuilders.h"
#include "data/records/IDataAccess.h"
#include "data/sqlite/DataBase.h"

namespace {

struct TPages {
  std::string Versions;
  std::string Items;
};

// Stores Texts and builds both pages.
TPages Build(const std::vector<std::string>& Texts) {
  const TStoredRecords Stored = StoreTexts(Texts, {itBug, itNeed});
  return {BuildVersionsPage(Stored.SoftwareID, ORDWELL_INTERFACES_DIR),
          BuildItemsPage(Stored.SoftwareID, Stored.VersionID, itAll, ORDWELL_INTERFACES_DIR)};
}

void Compare(const std::string& Page, const std::string& Plain, const char* Name) {
  FuzzCheck(IsUtf8(Page), std::string(Name) + " page is not UTF-8");
  const TMarkupCount Got = CountMarkup(Page);
  const TMarkupCount Want = CountMarkup(Plain);
  FuzzCheck(Got == Want, std::string(Name) + " page markup changed by stored text: " +
                             Describe(Got) + " instead of " + Describe(Want));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static const bool Opened = (OpenFuzzDataBase(), true);
  (void)Opened;
  static const TPages Plain = Build(std::vector<std::string>(6, "x"));

  const TPages Pages = Build(SplitFields(Data, Size, 6));
  Compare(Pages.Versions, Plain.Versions, "versions");
  Compare(Pages.Items, Plain.Items, "items");
  return 0;
}
