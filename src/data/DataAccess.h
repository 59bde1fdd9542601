// The data-access aggregate: builds the three repositories, wires them together and hands
// out the same objects every time.
#pragma once

#include <memory>

#include "data/records/IDataAccess.h"

class TKCDataAccess : public IKIDataAccess {
 public:
  TKCDataAccess();
  ~TKCDataAccess() override;

  std::shared_ptr<IKIItems> GetItems() override { return FItems; }
  std::shared_ptr<IKIVersions> GetVersions() override { return FVersion; }
  std::shared_ptr<IKISoftwares> GetSoftwares() override { return FSoftware; }
  std::shared_ptr<TKCSearch> GetSearch() override { return FSearch; }

 private:
  std::shared_ptr<IKISoftwares> FSoftware;
  std::shared_ptr<IKIVersions> FVersion;
  std::shared_ptr<IKIItems> FItems;
  std::shared_ptr<TKCSearch> FSearch;
};
