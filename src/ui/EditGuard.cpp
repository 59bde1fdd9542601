/*
 * Guards an edit against changes that others make to the same row. The constructor reads the row
 * through FRead and keeps that read in FSeen. Save writes through WriteIfUnchanged with FSeen and
 * reports any drift. On a change rather than a deletion, Save asks the user either to reload the
 * stored row or to keep the typed values; keeping them sets FSeen to the row's current state, so
 * the next Save can write over it.
 */
#include "ui/EditGuard.h"

#include <utility>

#include "data/Store.h"
#include "ui/ErrorDisplay.h"
#include "ui/Prompts.h"

TKCEditGuard::TKCEditGuard(TKTRowKey Key, std::function<void()> Read)
    : FKey(std::move(Key)), FRead(std::move(Read)), FSeen(DataStore().ReadRowWith(FKey, FRead)) {}

bool TKCEditGuard::Save(const std::function<std::int32_t()>& Write,
                        const std::function<std::string()>& LastError, const std::string& NotSaved,
                        const std::function<void()>& Reload) {
  const TKTGuardedWrite Result = DataStore().WriteIfUnchanged(FKey, FSeen, Write);
  if (Result.Drift == TKTRowDrift::None) {
    // With no drift, Code 0 means the write succeeded; any other code is shown as an error, using
    // Result.Error or, when that is empty, LastError().
    if (Result.Code == 0) return true;
    ShowErrorMessage(
        StoreMessage(Result.Error.empty() ? LastError() : Result.Error, NotSaved, Result.Code));
    return false;
  }
  const std::string What =
      RowDriftText(FKey, Result.Drift, FSeen, Result.Now, Result.By, "you opened it") +
      ". Nothing was saved";
  if (Result.Drift == TKTRowDrift::Deleted) {
    // The next OK says it again: there is no row left to save to.
    ShowErrorMessage(What + "; what you typed is still in the dialog.");
    return false;
  }
  // Yes reads the row again into FSeen and refills the dialog.
  if (Confirm(What +
                  ".\n\nReload it? Yes shows it as it is stored now, in place of what you typed. "
                  "No keeps what you typed, and OK then saves it over the other change.",
              ApplicationTitle)) {
    FSeen = DataStore().ReadRowWith(FKey, FRead);
    Reload();
  } else {
    // No adopts the stored state as seen, so the next OK compares against it and saves over the
    // other change.
    FSeen = Result.Now;
  }
  // Every path after a drift returns false, so the dialog stays open.
  return false;
}
