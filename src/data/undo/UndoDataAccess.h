// The data-access aggregate of the window: the repositories of another aggregate, whose every
// write is recorded in one history so that it can be undone. Reads pass straight through.
#pragma once

#include <memory>

#include "data/records/IDataAccess.h"
#include "data/undo/UndoHistory.h"

class TKCUndoDataAccess : public IKIDataAccess {
 public:
  explicit TKCUndoDataAccess(std::shared_ptr<IKIDataAccess> Inner);

  std::shared_ptr<IKIItems> GetItems() override { return FItems; }
  std::shared_ptr<IKIVersions> GetVersions() override { return FVersions; }
  std::shared_ptr<IKISoftwares> GetSoftwares() override { return FSoftwares; }
  TKCUndoHistory* History() override { return FHistory.get(); }
  std::shared_ptr<TKCSearch> GetSearch() override { return FInner->GetSearch(); }

 private:
  std::shared_ptr<IKIDataAccess> FInner;
  std::shared_ptr<TKCUndoHistory> FHistory;
  std::shared_ptr<IKIItems> FItems;
  std::shared_ptr<IKIVersions> FVersions;
  std::shared_ptr<IKISoftwares> FSoftwares;
};
