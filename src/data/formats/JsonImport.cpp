#include "data/formats/JsonImport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <variant>

#include "base/FileHandle.h"
#include "data/db/Connection.h"
#include "data/db/GlobalDataBase.h"
#include "data/db/Transaction.h"
#include "data/formats/JsonFormat.h"
#include "data/formats/JsonReader.h"

namespace {

using TType = TKTJsonReader::TType;
using TKTCell = std::variant<std::int64_t, double, std::string>;

// One entry of the file, checked: its cells in the order of its columns.
struct TKTRow {
  std::string Entry;  // "products[0].versions[1]", for messages
  std::vector<TKTCell> Cells;
};

// A member of an entry as written; of an array or object only that it is one.
struct TKTMember {
  bool Present = false;
  TType Type = TType::Null;
  std::int64_t Integer = 0;
  double Real = 0.0;
  std::string Text;
};

// An entry's members that name its columns (and the "<name>Text" beside a time), and where
// its children's value begins: they are walked once the entry itself has been checked, as
// their links repeat its ID, wherever the file puts them.
template <std::size_t N>
struct TKTEntry {
  std::array<TKTMember, N> Columns;
  std::array<TKTMember, N> TimeTexts;
  std::optional<std::size_t> Children;
};

[[noreturn]] void Refuse(const std::string& Entry, const std::string& What) {
  throw EKImportError(Entry + ": " + What);
}

void ReadMember(TKTJsonReader& Reader, TKTMember& Member) {
  Member.Present = true;
  Member.Type = Reader.Peek();
  if (Member.Type == TType::Array || Member.Type == TType::Object) {
    Reader.Skip();
    return;
  }
  Member.Type = Reader.Read();
  Member.Integer = Reader.Integer();
  Member.Real = Reader.Real();
  if (Member.Type == TType::Text) Member.Text = Reader.TakeText();
}

// Reads the entry that starts here: an object whose members are Columns and Extra (the
// member holding its children, or none).
template <std::size_t N>
TKTEntry<N> ReadEntry(TKTJsonReader& Reader, const std::string& Entry,
                      const std::array<TKTJsonColumn, N>& Columns, const char* Extra) {
  if (Reader.Peek() != TType::Object) Refuse(Entry, "an object expected");
  Reader.Read();
  TKTEntry<N> Result;
  while (Reader.NextMember()) {
    const std::string& Name = Reader.Name();
    if (Extra != nullptr && Name == Extra) {
      Result.Children = Reader.ValueStart();
      Reader.Skip();
      continue;
    }
    TKTMember* Member = nullptr;
    for (std::size_t C = 0; C < N && Member == nullptr; ++C) {
      if (Name == Columns[C].Name)
        Member = &Result.Columns[C];
      else if (Columns[C].Kind == TKTJsonKind::jkTime &&
               Name == std::string(Columns[C].Name) + "Text")
        Member = &Result.TimeTexts[C];
    }
    if (Member == nullptr) Refuse(Entry, "unknown member \"" + Name + "\"");
    ReadMember(Reader, *Member);
  }
  return Result;
}

std::int64_t WholeNumber(const TKTMember& Value, const std::string& Entry, const std::string& Name,
                         std::int64_t Low, std::int64_t High) {
  if (Value.Type != TType::Integer || Value.Integer < Low || Value.Integer > High)
    Refuse(Entry, "\"" + Name + "\" must be a whole number from " + std::to_string(Low) + " to " +
                      std::to_string(High));
  return Value.Integer;
}

// Checks the entry's members against Columns; ParentIDs are the IDs the entry's links must
// repeat, in order.
template <std::size_t N>
TKTRow CheckRow(TKTEntry<N>& Read, const std::string& Entry,
                const std::array<TKTJsonColumn, N>& Columns,
                const std::vector<std::int64_t>& ParentIDs) {
  TKTRow Row{Entry, {}};
  std::size_t Link = 0;
  for (std::size_t C = 0; C < N; ++C) {
    const TKTJsonColumn& Column = Columns[C];
    TKTMember& Value = Read.Columns[C];
    if (!Value.Present) Refuse(Entry, "the member \"" + std::string(Column.Name) + "\" is missing");
    constexpr std::int64_t IntMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t IntMin = std::numeric_limits<std::int32_t>::min();
    switch (Column.Kind) {
      case TKTJsonKind::jkID:
        Row.Cells.emplace_back(WholeNumber(Value, Entry, Column.Name, 0, IntMax));
        break;
      case TKTJsonKind::jkLink: {
        const std::int64_t ID = WholeNumber(Value, Entry, Column.Name, 0, IntMax);
        if (ID != ParentIDs.at(Link++))
          Refuse(Entry, "\"" + std::string(Column.Name) + "\" is " + std::to_string(ID) +
                            ", not the ID of the entry that holds it");
        Row.Cells.emplace_back(ID);
        break;
      }
      case TKTJsonKind::jkInteger:
        Row.Cells.emplace_back(WholeNumber(Value, Entry, Column.Name, IntMin, IntMax));
        break;
      case TKTJsonKind::jkOrdinal:
        Row.Cells.emplace_back(WholeNumber(Value, Entry, Column.Name, 0, 2));
        break;
      case TKTJsonKind::jkText:
        if (Value.Type != TType::Text)
          Refuse(Entry, "\"" + std::string(Column.Name) + "\" must be a string");
        Row.Cells.emplace_back(std::move(Value.Text));
        break;
      case TKTJsonKind::jkTime: {
        if (Value.Type == TType::Integer)
          Row.Cells.emplace_back(static_cast<double>(Value.Integer));
        else if (Value.Type == TType::Real)
          Row.Cells.emplace_back(Value.Real);
        else
          Refuse(Entry, "\"" + std::string(Column.Name) + "\" must be a number");
        // The text is for people; the number is what is stored.
        const TKTMember& Text = Read.TimeTexts[C];
        if (Text.Present && Text.Type != TType::Text && Text.Type != TType::Null)
          Refuse(Entry, "\"" + std::string(Column.Name) + "Text\" must be a string or null");
        break;
      }
    }
  }
  return Row;
}

// A reader inside the array of an entry's children, found at Start.
TKTJsonReader OpenChildren(const TKTJsonReader& Reader, const std::optional<std::size_t>& Start,
                           const std::string& Entry, const char* Name) {
  if (!Start) Refuse(Entry, "the member \"" + std::string(Name) + "\" is missing");
  TKTJsonReader Children = Reader.At(*Start);
  if (Children.Peek() != TType::Array)
    Refuse(Entry, "\"" + std::string(Name) + "\" must be an array");
  Children.Read();
  return Children;
}

std::int64_t CellInt(const TKTRow& Row, std::size_t Index) {
  return std::get<std::int64_t>(Row.Cells[Index]);
}

// Adds rows to the database, one prepared statement per table.
class TKTRowWriter {
 public:
  explicit TKTRowWriter(IKDbConnection& DataBase) : FDataBase(DataBase) {}

  // Inserts Row into Table with every column but its ID; links take the new IDs in Links, in
  // column order. Returns the new row's ID.
  template <std::size_t N>
  std::int64_t Insert(const char* Table, const TKTRow& Row,
                      const std::array<TKTJsonColumn, N>& Columns,
                      const std::vector<std::int64_t>& Links) {
    std::unique_ptr<IKDbStatement>& Statement = FInserts[Table];
    try {
      if (!Statement) Statement = Prepare(Table, Columns);
      std::size_t Link = 0;
      for (std::size_t C = 0; C < N; ++C) {
        const TKTJsonColumn& Column = Columns[C];
        if (Column.Kind == TKTJsonKind::jkID) continue;
        const std::string Name = ParameterName(Column);
        const TKTCell& Cell = Row.Cells[C];
        if (Column.Kind == TKTJsonKind::jkLink)
          Statement->BindInt(Name, Links.at(Link++));
        else if (const auto* Int = std::get_if<std::int64_t>(&Cell))
          Statement->BindInt(Name, *Int);
        else if (const auto* Real = std::get_if<double>(&Cell))
          Statement->BindFloat(Name, *Real);
        else
          Statement->BindText(Name, std::get<std::string>(Cell));
      }
      Statement->Execute();
      Statement->Reset();
    } catch (const EKDbException& Error) {
      throw EKImportError(Row.Entry + " could not be added: " + Error.what());
    }
    const std::int64_t ID = FDataBase.LastInsertID();
    if (ID > std::numeric_limits<std::int32_t>::max())
      throw EKImportError(Row.Entry + " could not be added: the database has run out of IDs");
    return ID;
  }

 private:
  static std::string ParameterName(const TKTJsonColumn& Column) {
    return ":" + std::string(Column.Name);
  }

  // The statement names each column but the ID, each column's value the parameter of its name.
  template <std::size_t N>
  std::unique_ptr<IKDbStatement> Prepare(const char* Table,
                                         const std::array<TKTJsonColumn, N>& Columns) {
    std::string Names, Values;
    for (const TKTJsonColumn& Column : Columns) {
      if (Column.Kind == TKTJsonKind::jkID) continue;
      Names += (Names.empty() ? "" : ",") + std::string(Column.Name);
      Values += (Values.empty() ? "" : ",") + ParameterName(Column);
    }
    return FDataBase.PrepareStatement(std::string("INSERT INTO ") + Table + "(" + Names +
                                      ") VALUES(" + Values + ");");
  }

  IKDbConnection& FDataBase;
  std::map<std::string, std::unique_ptr<IKDbStatement>> FInserts;
};

// Walks the document, checking every entry; with a Writer each row is added as soon as it
// has been checked, its children under its new ID.
TKTImportResult WalkDocument(std::string_view Text, TKTRowWriter* Writer) {
  TKTJsonReader Reader(Text);
  if (Reader.Peek() != TType::Object) Refuse("The file", "a JSON object expected");
  Reader.Read();
  TKTMember Format;
  std::optional<std::size_t> ProductsStart;
  while (Reader.NextMember()) {
    if (Reader.Name() == "format") {
      ReadMember(Reader, Format);
    } else if (Reader.Name() == "products") {
      ProductsStart = Reader.ValueStart();
      Reader.Skip();
    } else {
      Refuse("The file", "unknown member \"" + Reader.Name() + "\"");
    }
  }
  if (!Format.Present) Refuse("The file", "the member \"format\" is missing");
  if (Format.Type != TType::Integer || Format.Integer != JsonFormatVersion)
    Refuse("The file", "unknown format version (this program reads format " +
                           std::to_string(JsonFormatVersion) + ")");
  TKTImportResult Result;
  TKTJsonReader Products = OpenChildren(Reader, ProductsStart, "The file", "products");
  std::size_t P = 0;
  for (; Products.NextItem(); ++P) {
    const std::string PEntry = "products[" + std::to_string(P) + "]";
    auto Product = ReadEntry(Products, PEntry, JsonSoftwareColumns, "versions");
    const TKTRow ProductRow = CheckRow(Product, PEntry, JsonSoftwareColumns, {});
    const std::int64_t SoftwareID = CellInt(ProductRow, 0);
    std::int64_t NewSoftwareID = 0;
    if (Writer != nullptr) {
      NewSoftwareID = Writer->Insert("software", ProductRow, JsonSoftwareColumns, {});
      Result.SoftwareIDs.push_back(static_cast<std::int32_t>(NewSoftwareID));
    }
    TKTJsonReader Versions = OpenChildren(Products, Product.Children, PEntry, "versions");
    for (std::size_t V = 0; Versions.NextItem(); ++V) {
      const std::string VEntry = PEntry + ".versions[" + std::to_string(V) + "]";
      auto Version = ReadEntry(Versions, VEntry, JsonVersionColumns, "items");
      const TKTRow VersionRow = CheckRow(Version, VEntry, JsonVersionColumns, {SoftwareID});
      const std::int64_t VersionID = CellInt(VersionRow, 0);
      std::int64_t NewVersionID = 0;
      if (Writer != nullptr)
        NewVersionID = Writer->Insert("Versions", VersionRow, JsonVersionColumns, {NewSoftwareID});
      ++Result.Versions;
      TKTJsonReader Items = OpenChildren(Versions, Version.Children, VEntry, "items");
      for (std::size_t I = 0; Items.NextItem(); ++I) {
        const std::string IEntry = VEntry + ".items[" + std::to_string(I) + "]";
        auto Item = ReadEntry(Items, IEntry, JsonItemColumns, nullptr);
        const TKTRow ItemRow = CheckRow(Item, IEntry, JsonItemColumns, {SoftwareID, VersionID});
        if (Writer != nullptr)
          Writer->Insert("Items", ItemRow, JsonItemColumns, {NewSoftwareID, NewVersionID});
        ++Result.Items;
      }
    }
  }
  if (P == 0) Refuse("The file", "it holds no product");
  return Result;
}

// Reads Fd to its end (Expected: its size when known), refusing more than JsonMaxText and
// stopping after a NUL byte, which the reader then refuses with its place: no JSON text
// holds one, and a source of endless zeros is refused at once. The pieces are joined once at
// the end, so standard input peaks at twice its size, not the three times of a string grown
// by doubling; a regular file is one piece of its size.
std::string ReadAll(int Fd, std::size_t Expected, const std::string& Source) {
  constexpr std::size_t PieceSize = std::size_t{1} << 20;
  std::vector<std::string> Pieces;
  std::size_t Total = 0;
  for (std::size_t Size = Expected > 0 ? Expected + 1 : PieceSize;; Size = PieceSize) {
    std::string Piece(Size, '\0');
    std::size_t Filled = 0;
    bool Ended = false;
    while (!Ended && Filled < Size) {
      const ssize_t Got = ::read(Fd, Piece.data() + Filled, Size - Filled);
      if (Got < 0 && errno == EINTR) continue;
      if (Got < 0) throw EKImportError("Cannot read " + Source + ": " + std::strerror(errno));
      Ended = Got == 0 || std::memchr(Piece.data() + Filled, '\0', static_cast<std::size_t>(Got));
      Filled += static_cast<std::size_t>(Got);
    }
    Piece.resize(Filled);
    Total += Filled;
    Pieces.push_back(std::move(Piece));
    if (Total > JsonMaxText)
      throw EKImportError("More than 1 GiB to read from " + Source + ": too much to import");
    if (Ended) break;
  }
  if (Pieces.size() == 1) return std::move(Pieces.front());
  std::string Text;
  Text.reserve(Total);
  for (std::string& Piece : Pieces) {
    Text += Piece;
    std::string().swap(Piece);
  }
  return Text;
}

}  // namespace

TKCJsonImport::TKCJsonImport(std::string Text) : FText(std::move(Text)) {
  try {
    // Every error of the text comes first, wherever it is; then the entries in order.
    TKTJsonReader Reader(FText);
    Reader.Skip();
    Reader.Finish();
    WalkDocument(FText, nullptr);
  } catch (const EKJsonSyntax& Error) {
    throw EKImportError(std::string("The file is not valid JSON: ") + Error.what());
  }
}

TKTImportResult TKCJsonImport::Add() const {
  if (!GlobalDataBase) throw EKImportError("No database is open");
  IKDbConnection& DB = *GlobalDataBase;
  std::unique_ptr<TKDbTransaction> Transaction;
  try {
    Transaction = std::make_unique<TKDbTransaction>(DB);
  } catch (const EKDbException& Error) {
    throw EKImportError(std::string("The import could not start: ") + Error.what());
  }
  TKTImportResult Result;
  {
    // Its statements end before the transaction does.
    TKTRowWriter Writer(DB);
    Result = WalkDocument(FText, &Writer);
  }
  try {
    Transaction->Commit();
  } catch (const EKDbException& Error) {
    throw EKImportError(std::string("The import could not be saved: ") + Error.what());
  }
  return Result;
}

TKCJsonImport ReadJsonImport(const std::string& FileName) {
  if (FileName == "-") {
    // Standard input redirected from a file tells its size.
    struct stat Info {};
    const bool Sized = ::fstat(STDIN_FILENO, &Info) == 0 && S_ISREG(Info.st_mode) &&
                       static_cast<std::uint64_t>(Info.st_size) <= JsonMaxText;
    return TKCJsonImport(ReadAll(STDIN_FILENO, Sized ? static_cast<std::size_t>(Info.st_size) : 0,
                                 "standard input"));
  }
  const std::string Quoted = "\"" + FileName + "\"";
  // Without O_NONBLOCK, opening a FIFO would wait for a writer that may never come.
  TKTFd In(::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat Info {};
  if (In.Fd < 0 || ::fstat(In.Fd, &Info) != 0)
    throw EKImportError("Cannot read " + Quoted + ": " + std::strerror(errno));
  if (S_ISDIR(Info.st_mode)) throw EKImportError(Quoted + " is a folder, not a file");
  if (!S_ISREG(Info.st_mode))
    throw EKImportError(Quoted +
                        " is not a regular file: only a file, or standard input as \"-\", can "
                        "be imported");
  if (static_cast<std::uint64_t>(Info.st_size) > JsonMaxText)
    throw EKImportError(Quoted + " is larger than 1 GiB: too large to import");
  return TKCJsonImport(ReadAll(In.Fd, static_cast<std::size_t>(Info.st_size), Quoted));
}

TKTImportResult ImportJson(std::string_view Text) {
  return TKCJsonImport(std::string(Text)).Add();
}

std::string ImportResultText(const TKTImportResult& Result, const std::string& FileName) {
  std::string IDs;
  for (const std::int32_t ID : Result.SoftwareIDs)
    IDs += (IDs.empty() ? "" : ", ") + std::to_string(ID);
  const auto Counted = [](int Count, const char* Noun) {
    return std::to_string(Count) + " " + Noun + (Count == 1 ? "" : "s");
  };
  return "Imported " + std::to_string(Result.SoftwareIDs.size()) + " software (new ID" +
         (Result.SoftwareIDs.size() == 1 ? " " : "s ") + IDs + ") with " +
         Counted(Result.Versions, "version") + " and " + Counted(Result.Items, "item") +
         " from \"" + FileName + "\"";
}
