/*
 * Compares whole row images to tell whether a stored row is still as it was seen, words the
 * outcome for messages, and guards writes with that comparison. WriteIfUnchanged reads the row and
 * runs Write inside one repository transaction, and commits only when RowDrift finds no drift and
 * Write returns 0. After a dcBusySnapshot failure it reads the row again in a fresh RunWrite. If
 * that read shows drift, it reports the drift in place of the error. ReadRowWith keeps one read
 * transaction open over the caller's read and the image read.
 */
#include "data/undo/RowCheck.h"

#include <cassert>
#include <utility>

#include "base/AsciiText.h"
#include "base/DroppedError.h"
#include "data/db/Table.h"
#include "data/records/Repository.h"

namespace {

struct TKTTableWords {
  const char* Table;
  const char* Noun;
  const char* NameColumn;
};

// The words a person knows a row by: the noun of the pages and the text its list shows.
constexpr TKTTableWords TableWords[] = {
    {"Items", "Item", "SortDescription"},
    {"Versions", "Version", "VersionString"},
    {"Software", "Product", "SoftwareName"},
};

// Matches case-insensitively in ASCII, so "items" finds the Items entry; any other table gives
// null, and the text then falls back to "Row".
const TKTTableWords* WordsOf(const std::string& Table) {
  for (const TKTTableWords& Words : TableWords)
    if (SameTextAscii(Table, Words.Table)) return &Words;
  return nullptr;
}

// Only a text value of the first column with that name counts: no image, no such column or a
// non-text value give an empty name, and the quoted name is then left out.
std::string NameIn(const TKTRowImage& Image, const char* Column) {
  if (!Image) return std::string();
  for (const TKTColumnValue& Value : *Image) {
    if (!SameTextAscii(Value.Name, Column)) continue;
    const auto* Text = std::get_if<std::string>(&Value.Value);
    return Text != nullptr ? *Text : std::string();
  }
  return std::string();
}

// A read transaction: both reads see one state of the file. Reading only, a failure to end
// it changes nothing.
class TKCReadTransaction {
 public:
  explicit TKCReadTransaction(IKDbConnection& DataBase) : FDataBase(DataBase) {
    FDataBase.ExecSQL("BEGIN");
  }
  ~TKCReadTransaction() {
    try {
      FDataBase.ExecSQL("COMMIT");
    } catch (const EKDbException& Error) {
      // Nothing was written: the read lock goes with the connection at the latest.
      NoteDropped("A read transaction did not end", Error);
    }
  }
  TKCReadTransaction(const TKCReadTransaction&) = delete;
  TKCReadTransaction& operator=(const TKCReadTransaction&) = delete;

 private:
  IKDbConnection& FDataBase;
};

}  // namespace

std::string OtherWriter(const IKDbConnection& DataBase) {
  return DataBase.IsServer() ? "someone else" : "another program";
}

TKTRowDrift RowDrift(const TKTRowImage& Seen, const TKTRowImage& Now) {
  // Equality comes first, so two missing rows are None; after that a missing Now is Deleted, and a
  // present Now is Changed or Added depending on whether Seen had a row.
  if (Now == Seen) return TKTRowDrift::None;
  if (!Now) return TKTRowDrift::Deleted;
  return Seen ? TKTRowDrift::Changed : TKTRowDrift::Added;
}

std::string RowDriftText(const TKTRowKey& Key, TKTRowDrift Drift, const TKTRowImage& Seen,
                         const TKTRowImage& Now, const std::string& By, const std::string& Since) {
  const TKTTableWords* Words = WordsOf(Key.Table);
  // Example: Items 12 whose Seen has SortDescription "Depth contours", Changed, By "another
  // program", Since "then" gives "Item 12 'Depth contours' was changed by another program since
  // then"; table Links, ID 3, Deleted gives "Row 3 of Links was deleted".
  std::string Text = std::string(Words ? Words->Noun : "Row") + " " + std::to_string(Key.ID);
  if (!Words) Text += " of " + Key.Table;
  const std::string Name = Words ? NameIn(Seen ? Seen : Now, Words->NameColumn) : std::string();
  if (!Name.empty()) Text += " '" + Name + "'";
  switch (Drift) {
    case TKTRowDrift::Deleted:
      Text += " was deleted";
      break;
    case TKTRowDrift::Added:
      Text += " was added";
      break;
    default:
      Text += " was changed";
      break;
  }
  if (!By.empty()) Text += " by " + By;
  if (!Since.empty()) Text += " since " + Since;
  return Text;
}

TKTRowImage ReadRowWith(const TKTRowKey& Key, const std::function<void()>& Read) {
  // The returned image is read before Transaction's destructor commits, so both reads fall within
  // the one transaction.
  TKCReadTransaction Transaction(RepositoryDataBase());
  Read();
  return ReadRowImage(Key);
}

TKTGuardedWrite WriteIfUnchanged(const TKTRowKey& Key, const TKTRowImage& Seen,
                                 const std::function<std::int32_t()>& Write) {
  assert(Write && !Key.Table.empty());
  TKTGuardedWrite Result;
  std::string& Error = Result.Error;
  const std::int32_t Frame = RunWrite(Error, [&] {
    TKDbTransaction Transaction(RepositoryDataBase());
    Result.Now = ReadRowImage(Key);
    Result.Drift = RowDrift(Seen, Result.Now);
    if (Result.Drift != TKTRowDrift::None) return;
    Result.Code = Write();
    if (Result.Code == 0) Transaction.Commit();
  });
  // A failure to begin or commit overrides Write's own code, even a 0.
  if (Frame != 0) Result.Code = Frame;
  if (Result.Drift == TKTRowDrift::None && Result.Code == dcBusySnapshot) {
    // The transaction is gone: this read sees the other's commit that broke it.
    std::string Unread;
    TKTRowImage Now;
    // The second read's own error is discarded; when it finds no drift, the busy code and Error
    // stand as they were.
    if (RunWrite(Unread, [&] { Now = ReadRowImage(Key); }) == 0 &&
        RowDrift(Seen, Now) != TKTRowDrift::None) {
      Result.Drift = RowDrift(Seen, Now);
      Result.Now = std::move(Now);
      Result.Code = 0;
      Result.Error.clear();
    }
  }
  if (Result.Drift != TKTRowDrift::None) Result.By = OtherWriter(RepositoryDataBase());
  return Result;
}
