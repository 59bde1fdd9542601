/*
 * Wraps the items, versions and software repositories of an inner aggregate so that each write
 * goes through one shared TKCUndoHistory. Edits, deletes and status or type changes pass a single
 * row key of table and ID to Record. Record reads that row's image, runs the inner write and keeps
 * a step when the row changed. Adds pass only the table to RecordInsert, which finds the new row
 * after the write. Each step is named by verb, noun and the row's name: for edits and adds the
 * name comes from the new record, for the others from the stored row. Lists, single reads, exports
 * and error messages go straight to the inner repositories.
 */
#include "data/undo/UndoDataAccess.h"

#include <utility>

#include "base/DroppedError.h"

namespace {

// These names are quoted into the history's SQL as table names and must match the tables
// RowCheck's table words know, so that drift messages name rows as "Item", "Version" or "Product".
const char* const ItemsTable = "Items";
const char* const VersionsTable = "Versions";
const char* const SoftwareTable = "Software";

// The name a change shows for a row, read before the change; empty when it cannot be read
// (the write then fails and says why).
template <typename TRead>
std::string NameOf(TRead&& Read) noexcept {
  // Any exception from the read is reported through WarnDropped and swallowed, giving an empty
  // name, so the write still runs and its caption simply leaves the name out.
  try {
    return Read();
  } catch (const std::exception& Error) {
    WarnDropped("The undo step goes without the row's name", Error);
  } catch (...) {
    WarnDropped("The undo step goes without the row's name");
  }
  return std::string();
}

class TKCUndoItems final : public IKIItems {
 public:
  TKCUndoItems(std::shared_ptr<IKIItems> Inner, std::shared_ptr<TKCUndoHistory> History)
      : FInner(std::move(Inner)), FHistory(std::move(History)) {}

  // An edit is named after the new description being written, not the stored one.
  std::int32_t UpdateItem(std::int32_t ID, const TKTItem& Item) override {
    return Change("Edit", ID, Item.SortDescription, [&] { return FInner->UpdateItem(ID, Item); });
  }
  std::int32_t DeleteItem(std::int32_t ID) override {
    // Name(ID) is evaluated as an argument before Change runs, so the stored description is read
    // before the delete removes the row.
    return Change("Delete", ID, Name(ID), [&] { return FInner->DeleteItem(ID); });
  }
  std::int32_t SetItemStatus(std::int32_t ID, TKTStatus Status) override {
    return Change("Set status of", ID, Name(ID), [&] { return FInner->SetItemStatus(ID, Status); });
  }
  std::int32_t SetItemType(std::int32_t ID, TKTItemType ItemType) override {
    return Change("Set type of", ID, Name(ID), [&] { return FInner->SetItemType(ID, ItemType); });
  }
  std::int32_t InsertItem(std::int32_t SoftwareID, std::int32_t VersionID,
                          const TKTItem& Item) override {
    // No ID is known before the write: RecordInsert takes it from the connection's last insert ID.
    return FHistory->RecordInsert({"Add", "Item", Item.SortDescription}, ItemsTable,
                                  [&] { return FInner->InsertItem(SoftwareID, VersionID, Item); });
  }
  std::int32_t GetItemList(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType,
                           TKTItems& Items) override {
    return FInner->GetItemList(SoftwareID, VersionID, ItemType, Items);
  }
  void GetItem(std::int32_t ID, TKTItem& Item) override { FInner->GetItem(ID, Item); }
  std::int32_t ExportItems(std::int32_t SoftwareID, std::int32_t VersionID,
                           TKCReportStream* Stream) override {
    return FInner->ExportItems(SoftwareID, VersionID, Stream);
  }
  std::string LastErrorMessage() const override { return FInner->LastErrorMessage(); }

 private:
  // GetItem returns nothing, so only an exception marks a failed read; NameOf turns that into an
  // empty name.
  std::string Name(std::int32_t ID) {
    return NameOf([&] {
      TKTItem Item;
      FInner->GetItem(ID, Item);
      return Item.SortDescription;
    });
  }
  // Every item write records exactly one row, keyed by the Items table and the item's ID.
  template <typename TWrite>
  std::int32_t Change(const char* Verb, std::int32_t ID, const std::string& Name, TWrite&& Write) {
    return FHistory->Record({Verb, "Item", Name}, {{ItemsTable, ID}}, Write);
  }

  std::shared_ptr<IKIItems> FInner;
  std::shared_ptr<TKCUndoHistory> FHistory;
};

class TKCUndoVersions final : public IKIVersions {
 public:
  TKCUndoVersions(std::shared_ptr<IKIVersions> Inner, std::shared_ptr<TKCUndoHistory> History)
      : FInner(std::move(Inner)), FHistory(std::move(History)) {}

  std::int32_t UpdateVersion(std::int32_t ID, const TKTVersion& Version) override {
    return FHistory->Record({"Edit", "Version", Version.VersionString}, {{VersionsTable, ID}},
                            [&] { return FInner->UpdateVersion(ID, Version); });
  }
  std::int32_t DeleteVersion(std::int32_t ID) override {
    // Read before the delete, while the version's row still exists.
    const std::string Name = NameOf([&] {
      TKTVersion Version;
      FInner->GetVersion(ID, Version);
      return Version.VersionString;
    });
    return FHistory->Record({"Delete", "Version", Name}, {{VersionsTable, ID}},
                            [&] { return FInner->DeleteVersion(ID); });
  }
  std::int32_t InsertVersion(std::int32_t SoftwareID, const TKTVersion& Version) override {
    return FHistory->RecordInsert({"Add", "Version", Version.VersionString}, VersionsTable,
                                  [&] { return FInner->InsertVersion(SoftwareID, Version); });
  }
  std::int32_t GetVersionList(std::int32_t SoftwareID, TKTVersions& Versions) override {
    return FInner->GetVersionList(SoftwareID, Versions);
  }
  std::string GetVersionName(std::int32_t SoftwareID, std::int32_t VersionID) override {
    return FInner->GetVersionName(SoftwareID, VersionID);
  }
  void GetVersion(std::int32_t ID, TKTVersion& Version) override {
    FInner->GetVersion(ID, Version);
  }
  std::int32_t ExportVersions(std::int32_t SoftwareID, TKCReportStream* Stream) override {
    return FInner->ExportVersions(SoftwareID, Stream);
  }
  std::string LastErrorMessage() const override { return FInner->LastErrorMessage(); }

 private:
  std::shared_ptr<IKIVersions> FInner;
  std::shared_ptr<TKCUndoHistory> FHistory;
};

class TKCUndoSoftwares final : public IKISoftwares {
 public:
  TKCUndoSoftwares(std::shared_ptr<IKISoftwares> Inner, std::shared_ptr<TKCUndoHistory> History)
      : FInner(std::move(Inner)), FHistory(std::move(History)) {}

  std::int32_t UpdateSoftware(std::int32_t ID, const TKTSoftware& Software) override {
    return FHistory->Record({"Edit", "Software", Software.SoftwareName}, {{SoftwareTable, ID}},
                            [&] { return FInner->UpdateSoftware(ID, Software); });
  }
  std::int32_t GetSoftwareList(TKTSoftwares& Softwares) override {
    return FInner->GetSoftwareList(Softwares);
  }
  std::int32_t DeleteSoftware(std::int32_t ID) override {
    // The stored name comes from GetSoftwareName rather than from a full record read.
    const std::string Name = NameOf([&] { return FInner->GetSoftwareName(ID); });
    return FHistory->Record({"Delete", "Software", Name}, {{SoftwareTable, ID}},
                            [&] { return FInner->DeleteSoftware(ID); });
  }
  std::int32_t InsertSoftware(const TKTSoftware& Software) override {
    return FHistory->RecordInsert({"Add", "Software", Software.SoftwareName}, SoftwareTable,
                                  [&] { return FInner->InsertSoftware(Software); });
  }
  std::string GetSoftwareName(std::int32_t ID) override { return FInner->GetSoftwareName(ID); }
  void GetSoftware(std::int32_t ID, TKTSoftware& Software) override {
    FInner->GetSoftware(ID, Software);
  }
  std::int32_t ExportSoftware(std::int32_t ID, const std::string& FileName) override {
    return FInner->ExportSoftware(ID, FileName);
  }

 private:
  std::shared_ptr<IKISoftwares> FInner;
  std::shared_ptr<TKCUndoHistory> FHistory;
};

}  // namespace

// Inner must not be null. The members are built in their declared order, FInner and FHistory
// first, and the later initializers rely on that order. All three wrappers share the one history
// this constructor makes, so steps from every table form a single undo sequence.
TKCUndoDataAccess::TKCUndoDataAccess(std::shared_ptr<IKIDataAccess> Inner)
    : FInner(std::move(Inner)),
      FHistory(std::make_shared<TKCUndoHistory>()),
      FItems(std::make_shared<TKCUndoItems>(FInner->GetItems(), FHistory)),
      FVersions(std::make_shared<TKCUndoVersions>(FInner->GetVersions(), FHistory)),
      FSoftwares(std::make_shared<TKCUndoSoftwares>(FInner->GetSoftwares(), FHistory)) {}
