#include "data/DataAccess.h"

#include "data/records/Items.h"
#include "data/records/Software.h"
#include "data/records/Version.h"
#include "data/search/Search.h"

// Touches no database: the repositories only need to exist.
TKCDataAccess::TKCDataAccess() {
  FItems = std::make_shared<TKCItems>();
  FVersion = std::make_shared<TKCVersions>(FItems);
  FSoftware = std::make_shared<TKCSoftware>(FVersion);
  FSearch = std::make_shared<TKCSearch>();
}

// The software repository goes first, as it holds the version repository, which holds the
// item repository.
TKCDataAccess::~TKCDataAccess() {
  FSoftware.reset();
  FVersion.reset();
  FItems.reset();
}
