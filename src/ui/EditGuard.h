// The edit dialogs' save: the stored row is written over only while it is still the row the
// dialog was filled from, so that a change another program made meanwhile is never lost
// without a word.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "data/undo/RowCheck.h"

class TKCEditGuard {
 public:
  // Read fills the dialog's record from the row Key; the image of the row it read is kept.
  TKCEditGuard(TKTRowKey Key, std::function<void()> Read);

  // The dialog's OK. Write (the repository's update: 0 is success, LastError its reason) runs
  // when the row is still as it was read, in one transaction with that check; a failure is
  // shown as NotSaved ("The item was not saved") with its reason. A row changed since is not
  // written: the person is told, and may have it read again (Reload then shows the record
  // Read has filled anew) or keep what they typed, which the next OK saves over that change.
  // A row deleted since is only said. True when written: otherwise the dialog stays open
  // with what was typed.
  bool Save(const std::function<std::int32_t()>& Write,
            const std::function<std::string()>& LastError, const std::string& NotSaved,
            const std::function<void()>& Reload);

 private:
  TKTRowKey FKey;
  std::function<void()> FRead;
  TKTRowImage FSeen;
};
