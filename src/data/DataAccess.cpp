#include "data/DataAccess.h"

#include "data/Items.h"
#include "data/Search.h"
#include "data/Software.h"
#include "data/Version.h"

std::shared_ptr<IKIDataAccess> GlobalDataAccess;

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
