// The products, versions and items one connection changed since the search last looked, as
// the connection's row notices name them. The search reads those rows again instead of every
// row; whatever the notices cannot vouch for (another connection, a table emptied at once, more
// changes than are worth following) makes it read everything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/db/Connection.h"

struct TKTSearchChangedIDs {
  // Each sorted, each ID once.
  std::vector<std::int64_t> Softwares;
  std::vector<std::int64_t> Versions;
  std::vector<std::int64_t> Items;
};

class TKCSearchChanges : public IKDbRowListener {
 public:
  // Past Limit changed rows the rows are no longer kept: reading everything is then cheaper.
  explicit TKCSearchChanges(std::size_t Limit) : FLimit(Limit) {}

  void RowChanged(std::string_view Schema, std::string_view Table, std::int64_t RowID) override;
  void Closed() override { FClosed = true; }

  // True when every one of the connection's Changes changed rows since the last Take was
  // heard and kept. Changes is the rise of the connection's TotalChanges, which counts each
  // row a statement changed, also the rows of a table emptied without a notice.
  bool Complete(std::int64_t Changes) const;
  // The IDs heard since the last Take; starts listening afresh.
  TKTSearchChangedIDs Take();

 private:
  TKTSearchChangedIDs FIDs;
  std::int64_t FHeard = 0;
  std::size_t FKept = 0;
  std::size_t FLimit;
  bool FClosed = false;
};
