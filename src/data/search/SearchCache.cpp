#include "data/search/SearchCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "base/FileHandle.h"
#include "base/PathUtility.h"
#include "base/ReplaceFile.h"
#include "data/search/Search.h"
#include "data/search/SearchRows.h"
#include "data/sqlite/SQLiteTable.h"

namespace {

// The format's name and number: raised whenever the layout or the meaning of a word changes
// (the folding of texts, the signs a word keeps), so an older file is never read as this one.
constexpr std::string_view Magic = "ORDWSIX1";
constexpr std::uint32_t FormatVersion = 5;
constexpr std::uint32_t ByteOrder = 0x01020304;
constexpr std::string_view EndMagic = "ORDWSEND";
constexpr std::size_t TrailerSize = 8 + 8 + EndMagic.size();
// The base is summed in blocks of this size, each checked when a search first reads it: the
// first search reads a few blocks, not the whole file.
constexpr std::size_t BlockSize = 64 * 1024;

// A checksum of four lanes over 32-byte blocks, fed in pieces of any size: fast, and any
// damage changes it.
class TChecksum {
 public:
  void Add(std::string_view Bytes) {
    FLength += Bytes.size();
    if (FHeld > 0) {
      const std::size_t Take = std::min(Bytes.size(), sizeof(FBlock) - FHeld);
      std::memcpy(FBlock + FHeld, Bytes.data(), Take);
      FHeld += Take;
      Bytes.remove_prefix(Take);
      if (FHeld < sizeof(FBlock)) return;
      Mix(FBlock);
      FHeld = 0;
    }
    while (Bytes.size() >= sizeof(FBlock)) {
      Mix(Bytes.data());
      Bytes.remove_prefix(sizeof(FBlock));
    }
    std::memcpy(FBlock, Bytes.data(), Bytes.size());
    FHeld = Bytes.size();
  }
  std::uint64_t Finish() const {
    std::uint64_t Lanes[4];
    std::memcpy(Lanes, FLanes, sizeof(Lanes));
    char Tail[sizeof(FBlock)] = {};
    std::memcpy(Tail, FBlock, FHeld);
    MixInto(Lanes, Tail);
    std::uint64_t Sum = FLength * Prime;
    for (const std::uint64_t Lane : Lanes) Sum = (Sum ^ Lane ^ (Lane >> 29)) * Prime;
    return Sum ^ (Sum >> 32);
  }

 private:
  static constexpr std::uint64_t Prime = 0x9E3779B185EBCA87ull;
  static void MixInto(std::uint64_t (&Lanes)[4], const char* Block) {
    for (int Lane = 0; Lane < 4; ++Lane) {
      std::uint64_t Word = 0;
      std::memcpy(&Word, Block + 8 * Lane, 8);
      // Each step a bijection of the lane: a change to any one word always shows.
      Lanes[Lane] = (Lanes[Lane] ^ Word) * Prime;
    }
  }
  void Mix(const char* Block) { MixInto(FLanes, Block); }

  std::uint64_t FLanes[4] = {1, 2, 3, 4};
  char FBlock[32] = {};
  std::size_t FHeld = 0;
  std::uint64_t FLength = 0;
};

// Writes the file in pieces of about a megabyte, summing them as they go.
class TCacheWriter {
 public:
  explicit TCacheWriter(TKCReplaceFile& File) : FFile(File) { FBuffer.reserve(Piece + 4096); }

  template <typename T>
  void Value(T Number) {
    static_assert(std::is_trivially_copyable_v<T>);
    Bytes(std::string_view(reinterpret_cast<const char*>(&Number), sizeof(Number)));
  }
  void Text(std::string_view Text) {
    Value(static_cast<std::uint32_t>(Text.size()));
    Bytes(Text);
  }
  // Each list starts at a multiple of its numbers' size, so that a reader takes it in place.
  template <typename T>
  void Numbers(const std::vector<T>& Numbers) {
    Value(static_cast<std::uint64_t>(Numbers.size()));
    static constexpr char Zeros[sizeof(T)] = {};
    Bytes(std::string_view(Zeros, (sizeof(T) - Offset() % sizeof(T)) % sizeof(T)));
    Bytes(std::string_view(reinterpret_cast<const char*>(Numbers.data()),
                           Numbers.size() * sizeof(T)));
  }
  void Align(std::size_t Size) {
    static constexpr char Zeros[16] = {};
    Bytes(std::string_view(Zeros, (Size - Offset() % Size) % Size));
  }
  void Bytes(std::string_view Bytes) {
    if (Bytes.size() >= Piece) {
      Flush();
      Put(Bytes);
      return;
    }
    FBuffer.append(Bytes);
    if (FBuffer.size() >= Piece) Flush();
  }
  std::uint64_t Offset() const { return FLength + FBuffer.size(); }
  void Finish() {
    Flush();
    std::string Trailer;
    const std::uint64_t Length = FLength;
    const std::uint64_t Sum = FSum.Finish();
    Trailer.append(reinterpret_cast<const char*>(&Length), 8);
    Trailer.append(reinterpret_cast<const char*>(&Sum), 8);
    Trailer.append(EndMagic);
    FFile.Write(Trailer);
  }
  // Bytes the running sum leaves out: they have sums of their own.
  void Unsummed(std::string_view Bytes) {
    Flush();
    FLength += Bytes.size();
    FFile.Write(Bytes);
  }

 private:
  static constexpr std::size_t Piece = 1 << 20;
  void Put(std::string_view Bytes) {
    FSum.Add(Bytes);
    FLength += Bytes.size();
    FFile.Write(Bytes);
  }
  void Flush() {
    Put(FBuffer);
    FBuffer.clear();
  }

  TKCReplaceFile& FFile;
  std::string FBuffer;
  TChecksum FSum;
  std::uint64_t FLength = 0;
};

class EBadCache : public std::runtime_error {
 public:
  EBadCache() : std::runtime_error("damaged search cache") {}
};

// Reads what TCacheWriter wrote; anything out of bounds raises EBadCache.
class TCacheReader {
 public:
  // Bytes begins at a multiple of 8 in memory (a mapped file).
  explicit TCacheReader(std::string_view Bytes) : FRest(Bytes), FStart(Bytes.data()) {}

  template <typename T>
  T Value() {
    T Number;
    std::memcpy(&Number, Take(sizeof(T)).data(), sizeof(T));
    return Number;
  }
  std::string Text() { return std::string(Take(Value<std::uint32_t>())); }
  // Copied straight from the aligned bytes, without first filling the list with zeros.
  template <typename T>
  void Numbers(std::vector<T>& Numbers) {
    const auto Count = Value<std::uint64_t>();
    Take((sizeof(T) - static_cast<std::size_t>(FRest.data() - FStart) % sizeof(T)) % sizeof(T));
    if (Count > FRest.size() / sizeof(T)) throw EBadCache();
    const auto* First = reinterpret_cast<const T*>(Take(Count * sizeof(T)).data());
    Numbers.assign(First, First + Count);
  }
  void Align(std::size_t Size) {
    Take((Size - static_cast<std::size_t>(FRest.data() - FStart) % Size) % Size);
  }
  // A count of things each at least MinBytes long.
  std::size_t Count(std::size_t MinBytes) {
    const auto Count = Value<std::uint64_t>();
    if (Count > FRest.size() / MinBytes) throw EBadCache();
    return Count;
  }
  std::string_view Take(std::size_t Size) {
    if (Size > FRest.size()) throw EBadCache();
    const std::string_view Part = FRest.substr(0, Size);
    FRest.remove_prefix(Size);
    return Part;
  }
  bool AtEnd() const { return FRest.empty(); }

 private:
  std::string_view FRest;
  const char* FStart;
};

void Require(bool Holds) {
  if (!Holds) throw EBadCache();
}

// A read-only view of a whole file, unmapped at its end. It keeps the file open, so that it can
// tell whether anyone cut or wrote the file since: its pages are read only when a search
// touches them, and a page past a cut end would stop the process.
class TMappedFile : public TKCSearchBytes {
 public:
  // Never waits on a pipe or a device put in the file's place: only a regular file is mapped.
  explicit TMappedFile(const std::string& FileName)
      : FHandle(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
    if (FHandle.Fd < 0 || ::fstat(FHandle.Fd, &FInfo) != 0 || !S_ISREG(FInfo.st_mode) ||
        FInfo.st_size <= 0)
      return;
    void* Address = ::mmap(nullptr, static_cast<std::size_t>(FInfo.st_size), PROT_READ, MAP_PRIVATE,
                           FHandle.Fd, 0);
    if (Address == MAP_FAILED) return;
    FAddress = Address;
    FSize = static_cast<std::size_t>(FInfo.st_size);
  }
  ~TMappedFile() override {
    if (FAddress != nullptr) ::munmap(FAddress, FSize);
  }
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;
  std::string_view Bytes() const override { return {static_cast<const char*>(FAddress), FSize}; }
  // From here the bytes of Base (inside Bytes()) are read, each block once checked against its
  // sum in Sums; nothing else is.
  void SetBlocks(std::string_view Base, std::vector<std::uint64_t> Sums) {
    FBase = Base;
    FSums = std::move(Sums);
    FChecked = std::vector<std::atomic<std::uint8_t>>(FSums.size());
  }
  void Verify(const char* At, std::size_t Size) const override {
    if (Size == 0) return;
    if (At < FBase.data() || static_cast<std::size_t>(At - FBase.data()) > FBase.size() ||
        Size > FBase.size() - static_cast<std::size_t>(At - FBase.data()))
      throw EKSearchDamaged();
    const auto Offset = static_cast<std::size_t>(At - FBase.data());
    for (std::size_t Block = Offset / BlockSize; Block <= (Offset + Size - 1) / BlockSize;
         ++Block) {
      // Any thread may check a block; checking it twice does no harm.
      if (FChecked[Block].load(std::memory_order_acquire) != 0) continue;
      TChecksum Check;
      Check.Add(FBase.substr(Block * BlockSize, BlockSize));
      if (Check.Finish() != FSums[Block]) throw EKSearchDamaged();
      FChecked[Block].store(1, std::memory_order_release);
    }
  }
  bool Intact() const override {
    struct stat Now {};
    return FAddress != nullptr && ::fstat(FHandle.Fd, &Now) == 0 && Now.st_size == FInfo.st_size &&
           Now.st_mtim.tv_sec == FInfo.st_mtim.tv_sec &&
           Now.st_mtim.tv_nsec == FInfo.st_mtim.tv_nsec &&
           Now.st_ctim.tv_sec == FInfo.st_ctim.tv_sec &&
           Now.st_ctim.tv_nsec == FInfo.st_ctim.tv_nsec;
  }

 private:
  TKTFd FHandle;
  struct stat FInfo {};
  void* FAddress = nullptr;
  std::size_t FSize = 0;
  std::string_view FBase;
  std::vector<std::uint64_t> FSums;
  mutable std::vector<std::atomic<std::uint8_t>> FChecked;
};

void WriteFile(TCacheWriter& Out, const TKTSearchFileMark::TFile& File) {
  Out.Value<std::uint8_t>(File.Exists);
  Out.Value(File.Device);
  Out.Value(File.Inode);
  Out.Value(File.Size);
  Out.Value(File.ModifiedNs);
  Out.Value(File.ChangedNs);
  Out.Bytes(
      std::string_view(reinterpret_cast<const char*>(File.Header.data()), File.Header.size()));
}

TKTSearchFileMark::TFile ReadFile(TCacheReader& In) {
  TKTSearchFileMark::TFile File;
  File.Exists = In.Value<std::uint8_t>() != 0;
  File.Device = In.Value<std::uint64_t>();
  File.Inode = In.Value<std::uint64_t>();
  File.Size = In.Value<std::uint64_t>();
  File.ModifiedNs = In.Value<std::int64_t>();
  File.ChangedNs = In.Value<std::int64_t>();
  std::memcpy(File.Header.data(), In.Take(File.Header.size()).data(), File.Header.size());
  return File;
}

void WriteWords(TCacheWriter& Out, const std::vector<std::string>& Words) {
  Out.Value(static_cast<std::uint64_t>(Words.size()));
  for (const std::string& Word : Words) Out.Text(Word);
}

void ReadWords(TCacheReader& In, std::vector<std::string>& Words) {
  Words.resize(In.Count(4));
  for (std::string& Word : Words) Word = In.Text();
}

// The products and versions whole, the overlay's items with their words, then the base where
// it can be used in place.
void WriteSnapshot(TCacheWriter& Out, const TKTSearchSnapshot& Data) {
  Out.Value(static_cast<std::uint64_t>(Data.Softwares.size()));
  for (const TKTSoftware& Row : Data.Softwares) {
    Out.Value(Row.ID);
    Out.Value(static_cast<std::uint8_t>(Row.Status));
    Out.Text(Row.SoftwareName);
    Out.Text(Row.Notes);
  }
  Out.Value(static_cast<std::uint64_t>(Data.Versions.size()));
  for (const TKTSearchVersion& Row : Data.Versions) {
    Out.Value(Row.Version.ID);
    Out.Value(Row.SoftwareID);
    Out.Value(static_cast<std::uint8_t>(Row.Version.Status));
    Out.Text(Row.Version.VersionString);
    Out.Text(Row.Version.VersionName);
  }
  std::vector<std::uint32_t> Gone;
  for (std::uint32_t Position = 0; Position < Data.BaseGone.size(); ++Position) {
    if (Data.BaseGone[Position]) Gone.push_back(Position);
  }
  Out.Numbers(Gone);
  Out.Value(static_cast<std::uint64_t>(Data.Overlay.size()));
  for (const auto& [Key, Row] : Data.Overlay) {
    Out.Value(Row.Fields);
    Out.Text(Row.Description);
    WriteWords(Out, Row.Words.First);
    WriteWords(Out, Row.Words.Second);
  }
  const std::string_view Base = Data.Base->Bytes();
  Out.Value(static_cast<std::uint64_t>(Base.size()));
  Out.Align(8);
  Out.Unsummed(Base);
  std::vector<std::uint64_t> Sums;
  for (std::size_t At = 0; At < Base.size(); At += BlockSize) {
    TChecksum Block;
    Block.Add(Base.substr(At, BlockSize));
    Sums.push_back(Block.Finish());
  }
  Out.Numbers(Sums);
}

TKTStatus Status(std::uint8_t Value) {
  Require(Value <= stFinished);
  return static_cast<TKTStatus>(Value);
}

// Everything but the base is read into memory and summed (Summed: the file but its trailer,
// Sum: what it adds up to but the base); the base is checked as it is used, its numbers
// against the bounds and its blocks against their sums.
std::shared_ptr<TKTSearchSnapshot> ReadSnapshot(TCacheReader& In, std::string_view Summed,
                                                std::uint64_t Sum,
                                                const std::shared_ptr<TMappedFile>& File) {
  auto Data = std::make_shared<TKTSearchSnapshot>();
  Data->Softwares.resize(In.Count(4 + 1 + 4 + 4));
  for (TKTSoftware& Row : Data->Softwares) {
    Row.ID = In.Value<std::int32_t>();
    Row.Status = Status(In.Value<std::uint8_t>());
    Row.SoftwareName = In.Text();
    Row.Notes = In.Text();
  }
  Data->Versions.resize(In.Count(4 + 4 + 1 + 4 + 4));
  for (TKTSearchVersion& Row : Data->Versions) {
    Row.Version.ID = In.Value<std::int32_t>();
    Row.SoftwareID = In.Value<std::int32_t>();
    Row.Version.Status = Status(In.Value<std::uint8_t>());
    Row.Version.VersionString = In.Text();
    Row.Version.VersionName = In.Text();
  }
  Data->IndexRows();
  std::vector<std::uint32_t> Gone;
  In.Numbers(Gone);
  const std::size_t Changed = In.Count(16 + 4 + 8 + 8);
  std::vector<TKTSearchOverlayItem> Overlay(Changed);
  for (TKTSearchOverlayItem& Row : Overlay) {
    Row.Fields = In.Value<TKTSearchItemFields>();
    Require(Row.Fields.Type <= itFixed && Row.Fields.Status <= stFinished);
    Row.Description = In.Text();
    ReadWords(In, Row.Words.First);
    ReadWords(In, Row.Words.Second);
  }
  const auto BaseSize = In.Value<std::uint64_t>();
  In.Align(8);
  const std::string_view Base = In.Take(BaseSize);
  std::vector<std::uint64_t> Sums;
  In.Numbers(Sums);
  Require(In.AtEnd() && Sums.size() == (Base.size() + BlockSize - 1) / BlockSize);
  TChecksum Check;
  const auto BaseAt = static_cast<std::size_t>(Base.data() - Summed.data());
  Check.Add(Summed.substr(0, BaseAt));
  Check.Add(Summed.substr(BaseAt + Base.size()));
  Require(Check.Finish() == Sum);
  File->SetBlocks(Base, std::move(Sums));
  try {
    Data->Base = std::make_shared<TKCSearchBase>(File, Base);
  } catch (const EKSearchDamaged&) {
    throw EBadCache();
  }
  if (!Gone.empty()) {
    Data->BaseGone.assign(Data->Base->Count(), 0);
    for (const std::uint32_t Position : Gone) {
      Require(Position < Data->BaseGone.size());
      Data->BaseGone[Position] = 1;
    }
  }
  for (TKTSearchOverlayItem& Row : Overlay) {
    const TKTSearchKey Key(Row.Fields.SoftwareID, Row.Fields.VersionID, Row.Fields.ID);
    Require(Data->OverlayKeys.emplace(Row.Fields.ID, Key).second);
    Data->Overlay.emplace(Key, std::move(Row));
  }
  return Data;
}

// FNV-1a: the file name of a path, the same in every build.
std::uint64_t PathHash(std::string_view Path) {
  std::uint64_t Hash = 0xcbf29ce484222325ull;
  for (const char Char : Path) {
    Hash ^= static_cast<unsigned char>(Char);
    Hash *= 0x100000001b3ull;
  }
  return Hash;
}

std::string AbsolutePath(const std::string& DataBaseFile) {
  if (DataBaseFile.empty() || DataBaseFile == ":memory:") return "";
  std::error_code Error;
  const std::filesystem::path Path = std::filesystem::absolute(DataBaseFile, Error);
  return Error ? "" : Path.lexically_normal().string();
}

}  // namespace

std::string SearchCacheFileName(const std::string& DataBaseFile) {
  const std::string Path = AbsolutePath(DataBaseFile);
  if (Path.empty()) return "";
  char Name[40];
  std::snprintf(Name, sizeof(Name), "/search-%016llx.index",
                static_cast<unsigned long long>(PathHash(Path)));
  return GetCacheFolder() + Name;
}

void WriteSearchCache(const std::string& DataBaseFile, const TKTSearchFileMark& Mark,
                      const TKTSearchSnapshot& Snapshot) {
  const std::string FileName = SearchCacheFileName(DataBaseFile);
  if (FileName.empty()) return;
  const std::string Folder = GetCacheFolder();
  if (const int Error = CreatePrivateFolder(Folder); Error != 0)
    throw std::runtime_error("The cache folder \"" + Folder + "\" cannot be made");
  RemoveStaleTemporaries(Folder);
  TKCReplaceFile File(FileName, "The search cache");
  File.SetPrivate();
  TCacheWriter Out(File);
  Out.Bytes(Magic);
  Out.Value(FormatVersion);
  Out.Value(ByteOrder);
  Out.Text(AbsolutePath(DataBaseFile));
  WriteFile(Out, Mark.DataBase);
  WriteFile(Out, Mark.Wal);
  WriteSnapshot(Out, Snapshot);
  Out.Finish();
  File.Commit();
}

std::shared_ptr<TKTSearchSnapshot> ReadSearchCache(const std::string& DataBaseFile,
                                                   const TKTSearchFileMark& Mark) {
  const std::string FileName = SearchCacheFileName(DataBaseFile);
  if (FileName.empty()) return nullptr;
  const auto File = std::make_shared<TMappedFile>(FileName);
  const std::string_view Bytes = File->Bytes();
  if (Bytes.size() < Magic.size() + TrailerSize || !Bytes.starts_with(Magic) ||
      !Bytes.ends_with(EndMagic))
    return nullptr;
  try {
    const std::size_t Length = Bytes.size() - TrailerSize;
    TCacheReader Trailer(Bytes.substr(Length));
    if (Trailer.Value<std::uint64_t>() != Length) return nullptr;
    const auto Sum = Trailer.Value<std::uint64_t>();
    TCacheReader In(Bytes.substr(0, Length));
    In.Take(Magic.size());
    if (In.Value<std::uint32_t>() != FormatVersion || In.Value<std::uint32_t>() != ByteOrder ||
        In.Text() != AbsolutePath(DataBaseFile))
      return nullptr;
    TKTSearchFileMark Kept;
    Kept.DataBase = ReadFile(In);
    Kept.Wal = ReadFile(In);
    // The mark first: a stale file is not worth reading.
    if (!(Kept == Mark)) return nullptr;
    return ReadSnapshot(In, Bytes.substr(0, Length), Sum, File);
  } catch (const EBadCache&) {
    return nullptr;
  }
}

std::shared_ptr<TKTSearchSnapshot> BuildSearchSnapshotOfFile(const std::string& DataBaseFile) {
  TSQLiteDatabase DataBase(DataBaseFile, TSQLiteOpenMode::ReadOnly);
  return BuildSearchSnapshot(DataBase);
}
