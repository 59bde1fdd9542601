// Whether a stored row is still as it was seen: the undo history checks the rows of a step
// before taking it back, an edit dialog the row it was filled from before writing over it.
// One comparison of whole row images serves both, and one wording of what happened.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "data/undo/UndoHistory.h"

class IKDbConnection;

// How a row stands against the image it had when seen.
enum class TKTRowDrift {
  None,     // as seen (or missing, as seen)
  Changed,  // there, but with other values
  Deleted,  // seen, now missing
  Added,    // missing when seen, there now
};

// The row as it is Now against Seen (none: it did not exist then).
TKTRowDrift RowDrift(const TKTRowImage& Seen, const TKTRowImage& Now);

// Who changes a row besides this window, for RowDriftText's By: "someone else" on a server that
// people share, "another program" on the file.
std::string OtherWriter(const IKDbConnection& DataBase);

// What happened, for a message: "Item 12 'Depth contours' was changed by another program since
// you opened it". By and Since are the caller's words ("another program", "someone else";
// "you opened it", "then"). The row is named after Seen, or after Now when Seen has no row.
std::string RowDriftText(const TKTRowKey& Key, TKTRowDrift Drift, const TKTRowImage& Seen,
                         const TKTRowImage& Now, const std::string& By, const std::string& Since);

// The image of Key and the record Read fills from it, both read in one read transaction, so
// that the image is the one the record was made of.
TKTRowImage ReadRowWith(const TKTRowKey& Key, const std::function<void()>& Read);

struct TKTGuardedWrite {
  // None: Write ran (Code tells how it went). Otherwise nothing was written.
  TKTRowDrift Drift = TKTRowDrift::None;
  // Write's result; non-zero also when the transaction could not begin or commit, Error then
  // saying why (Write's own failures leave Error empty: its repository keeps the reason).
  std::int32_t Code = 0;
  std::string Error;
  // The row as the check found it.
  TKTRowImage Now;
  // Who changed it, when it drifted (OtherWriter).
  std::string By;
};

// In one transaction (BEGIN IMMEDIATE, so no other writer comes in between): compares the
// row Key with Seen and, only when it is unchanged, runs Write (a repository write: 0 is
// success) and commits what it wrote. On a server another's commit can still land between the
// check and the write, which the server then refuses: the row is checked once more, so that
// the drift is reported as if the check had met it.
TKTGuardedWrite WriteIfUnchanged(const TKTRowKey& Key, const TKTRowImage& Seen,
                                 const std::function<std::int32_t()>& Write);
