// The session's history of changes, for undo and redo. A step keeps the whole image of every
// row it touched (table, ID, every column) before and after the change, so taking it back
// writes the old rows again with their IDs, times and place in the lists; nothing knows the
// meaning of the columns. The history lives in memory only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "data/db/SqlValue.h"

struct TKTColumnValue {
  std::string Name;
  TKTSQLValue Value;
  bool operator==(const TKTColumnValue&) const = default;
};
// Every column of one row, in the table's order; none when the row does not exist.
using TKTRowImage = std::optional<std::vector<TKTColumnValue>>;

struct TKTRowKey {
  std::string Table;
  std::int64_t ID = 0;
};

struct TKTRowChange {
  TKTRowKey Key;
  TKTRowImage Before;
  TKTRowImage After;
};

// How a change is named: "Delete" "Item" "Depth contours" is shown as
// "Delete Item 'Depth contours'"; a change of many rows may leave Name empty ("Move 3 items").
struct TKTChangeName {
  std::string Verb;
  std::string Noun;
  std::string Name;
};

struct TKTUndoStep {
  // Counts up through the session: tells a step from a later one with the same name.
  std::uint64_t Number = 0;
  TKTChangeName Name;
  std::vector<TKTRowChange> Rows;
};

// The text of a change ("Delete Item 'Depth contours'").
std::string ChangeText(const TKTChangeName& Name);
// What a bar says after a delete ("Item 'Depth contours' deleted.").
std::string DeletedText(const TKTChangeName& Name);

// An undo or redo that would overwrite what another program changed since: nothing is written,
// and the step is no longer in the history. The message names the row and what happened to it.
class EUndoRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The image of a row as GlobalDataBase holds it now.
TKTRowImage ReadRowImage(const TKTRowKey& Key);

class TKCUndoHistory {
 public:
  // Runs Write (a repository write: 0 is success) and, when it succeeds and changed any of
  // Rows, keeps a step with their images before and after. Rows that cannot be read leave the
  // write as it is, unrecorded: it then fails the same way and says why.
  std::int32_t Record(const TKTChangeName& Name, const std::vector<TKTRowKey>& Rows,
                      const std::function<std::int32_t()>& Write);
  // The same for a write that adds one row to Table: the row SQLite inserted last.
  std::int32_t RecordInsert(const TKTChangeName& Name, const std::string& Table,
                            const std::function<std::int32_t()>& Write);

  bool CanUndo() const { return !FUndo.empty(); }
  bool CanRedo() const { return !FRedo.empty(); }
  // The step Undo (Redo) would take back (do again); null when there is none.
  const TKTUndoStep* NextUndo() const { return FUndo.empty() ? nullptr : &FUndo.back(); }
  const TKTUndoStep* NextRedo() const { return FRedo.empty() ? nullptr : &FRedo.back(); }
  // The menu's captions: "Undo Delete Item 'Depth contours'", or "Undo" when there is none.
  std::string UndoCaption() const;
  std::string RedoCaption() const;

  // Writes the rows of the last step as they were before it (after it, for Redo), in one
  // transaction, and moves the step to the other list. Raises EUndoRefused when a row is no
  // longer as the step left it: the step is dropped, so the next Undo (Redo) takes the one
  // after it. Raises EKDbException when the write fails: the step stays where it was. The
  // file is unchanged in both cases. Without a step, nothing happens.
  void Undo();
  void Redo();

 private:
  void KeepStep(TKTUndoStep Step);

  std::vector<TKTUndoStep> FUndo;
  std::vector<TKTUndoStep> FRedo;
  std::uint64_t FLastNumber = 0;
};
