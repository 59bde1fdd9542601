/*
 * Imports a JSON export into the open database in two passes. ReadDocument parses and checks the
 * whole file into products, versions and items, each a TKTRow of typed cells in the order of its
 * column table. ImportJson then inserts them in one transaction, parents before children, each row
 * getting a new ID and its links the new IDs of its parents. Since checking ends before the
 * transaction starts, a malformed file never reaches the database, and a failing insert throws
 * before Commit is reached. ImportJsonFile reads a file or standard input first, and
 * ImportResultText words the outcome.
 */
#include "data/JsonImport.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>
#include <variant>

#include "data/DataBase.h"
#include "data/JsonFormat.h"
#include "data/JsonValue.h"
#include "data/SQLiteTable.h"

namespace {

using TKTCell = std::variant<std::int64_t, double, std::string>;

// One entry of the file, checked: its cells in the order of its columns.
struct TKTRow {
  std::string Entry;  // "products[0].versions[1]", for messages
  // One cell per column, in column order: ID, link, integer and ordinal columns hold int64, time
  // columns hold double, text columns hold string.
  std::vector<TKTCell> Cells;
};

struct TKTVersionEntry {
  TKTRow Row;
  std::vector<TKTRow> Items;
};

struct TKTProductEntry {
  TKTRow Row;
  std::vector<TKTVersionEntry> Versions;
};

// Every refusal goes through here, so each message begins with the entry's path, e.g.
// "products[0]: an object expected".
[[noreturn]] void Refuse(const std::string& Entry, const std::string& What) {
  throw EKImportError(Entry + ": " + What);
}

const TKTJsonValue& Member(const TKTJsonValue& Object, const std::string& Entry,
                           const std::string& Name) {
  const TKTJsonValue* Value = Object.Find(Name);
  if (Value == nullptr) Refuse(Entry, "the member \"" + Name + "\" is missing");
  return *Value;
}

// Only an Integer-kind value passes, so 3.0 read as a real is refused; Low and High are both
// allowed.
std::int64_t WholeNumber(const TKTJsonValue& Value, const std::string& Entry,
                         const std::string& Name, std::int64_t Low, std::int64_t High) {
  if (Value.Kind != TKTJsonValue::TKind::Integer || Value.Integer < Low || Value.Integer > High)
    Refuse(Entry, "\"" + Name + "\" must be a whole number from " + std::to_string(Low) + " to " +
                      std::to_string(High));
  return Value.Integer;
}

// Checks Object's members against Columns and Extra (the member holding the entry's
// children, or none); ParentIDs are the IDs the entry's links must repeat, in order.
template <std::size_t N>
TKTRow ReadRow(const TKTJsonValue& Object, const std::string& Entry,
               const std::array<TKTJsonColumn, N>& Columns, const char* Extra,
               const std::vector<std::int64_t>& ParentIDs) {
  if (Object.Kind != TKTJsonValue::TKind::Object) Refuse(Entry, "an object expected");
  for (const auto& [Name, Value] : Object.Members) {
    // Extra is null for items, so an item may hold no member beyond its columns.
    bool Known = Extra != nullptr && Name == Extra;
    for (const TKTJsonColumn& Column : Columns) {
      Known = Known || Name == Column.Name ||
              (Column.Kind == TKTJsonKind::jkTime && Name == std::string(Column.Name) + "Text");
    }
    if (!Known) Refuse(Entry, "unknown member \"" + Name + "\"");
  }
  TKTRow Row{Entry, {}};
  // Counts the link columns met so far: the n-th link must equal ParentIDs[n], so an item's links
  // are checked against {SoftwareID, VersionID} in that order.
  std::size_t Link = 0;
  for (const TKTJsonColumn& Column : Columns) {
    const TKTJsonValue& Value = Member(Object, Entry, Column.Name);
    // IDs and links may be 0 to INT32_MAX, plain integers the whole int32 range, and ordinals 0 to
    // 2.
    constexpr std::int64_t IntMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t IntMin = std::numeric_limits<std::int32_t>::min();
    switch (Column.Kind) {
      case TKTJsonKind::jkID:
        Row.Cells.emplace_back(WholeNumber(Value, Entry, Column.Name, 0, IntMax));
        break;
      case TKTJsonKind::jkLink: {
        const std::int64_t ID = WholeNumber(Value, Entry, Column.Name, 0, IntMax);
        // A child must repeat its parent's ID as the file gives it: under a product with ID 7, a
        // version's link must be 7. These IDs are only checked; InsertRow stores new ones.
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
        if (Value.Kind != TKTJsonValue::TKind::Text)
          Refuse(Entry, "\"" + std::string(Column.Name) + "\" must be a string");
        Row.Cells.emplace_back(Value.Text);
        break;
      case TKTJsonKind::jkTime: {
        // A whole number is widened to double, so 45000 is stored as 45000.0.
        if (Value.Kind == TKTJsonValue::TKind::Integer)
          Row.Cells.emplace_back(static_cast<double>(Value.Integer));
        else if (Value.Kind == TKTJsonValue::TKind::Real)
          Row.Cells.emplace_back(Value.Real);
        else
          Refuse(Entry, "\"" + std::string(Column.Name) + "\" must be a number");
        // The text is for people; the number is what is stored.
        const TKTJsonValue* Text = Object.Find(std::string(Column.Name) + "Text");
        // The companion "...Text" member is optional, and its content is never read.
        if (Text != nullptr && Text->Kind != TKTJsonValue::TKind::Text &&
            Text->Kind != TKTJsonValue::TKind::Null)
          Refuse(Entry, "\"" + std::string(Column.Name) + "Text\" must be a string or null");
        break;
      }
    }
  }
  return Row;
}

const std::vector<TKTJsonValue>& Children(const TKTJsonValue& Object, const std::string& Entry,
                                          const char* Name) {
  const TKTJsonValue& Value = Member(Object, Entry, Name);
  if (Value.Kind != TKTJsonValue::TKind::Array)
    Refuse(Entry, "\"" + std::string(Name) + "\" must be an array");
  return Value.Items;
}

// Used with Index 0 as the entry's ID; std::get throws std::bad_variant_access if that cell is not
// an int64.
std::int64_t CellInt(const TKTRow& Row, std::size_t Index) {
  return std::get<std::int64_t>(Row.Cells[Index]);
}

std::vector<TKTProductEntry> ReadDocument(std::string_view Text) {
  TKTJsonValue Root;
  try {
    // A syntax error is raised again as an import error, so callers catch one exception type.
    Root = ParseJson(Text);
  } catch (const EKJsonSyntax& Error) {
    throw EKImportError(std::string("The file is not valid JSON: ") + Error.what());
  }
  if (Root.Kind != TKTJsonValue::TKind::Object) Refuse("The file", "a JSON object expected");
  // The top level may hold only "format" and "products".
  for (const auto& Member : Root.Members) {
    if (Member.Name != "format" && Member.Name != "products")
      Refuse("The file", "unknown member \"" + Member.Name + "\"");
  }
  const TKTJsonValue* Format = Root.Find("format");
  if (Format == nullptr) Refuse("The file", "the member \"format\" is missing");
  // The format must be an Integer equal to JsonFormatVersion; the same number written as a real is
  // refused.
  if (Format->Kind != TKTJsonValue::TKind::Integer || Format->Integer != JsonFormatVersion)
    Refuse("The file", "unknown format version (this program reads format " +
                           std::to_string(JsonFormatVersion) + ")");
  const auto& Products = Children(Root, "The file", "products");
  // Only an empty product list is refused; a product with no versions or a version with no items
  // passes.
  if (Products.empty()) Refuse("The file", "it holds no product");
  std::vector<TKTProductEntry> Result;
  for (std::size_t P = 0; P < Products.size(); ++P) {
    const std::string PEntry = "products[" + std::to_string(P) + "]";
    TKTProductEntry Product{ReadRow(Products[P], PEntry, JsonSoftwareColumns, "versions", {}), {}};
    // The file's ID of this product, against which the links of its versions and items are
    // checked.
    const std::int64_t SoftwareID = CellInt(Product.Row, 0);
    const auto& Versions = Children(Products[P], PEntry, "versions");
    for (std::size_t V = 0; V < Versions.size(); ++V) {
      const std::string VEntry = PEntry + ".versions[" + std::to_string(V) + "]";
      TKTVersionEntry Version{
          ReadRow(Versions[V], VEntry, JsonVersionColumns, "items", {SoftwareID}), {}};
      const std::int64_t VersionID = CellInt(Version.Row, 0);
      const auto& Items = Children(Versions[V], VEntry, "items");
      for (std::size_t I = 0; I < Items.size(); ++I) {
        // Each item's path extends its version's, e.g. "products[0].versions[1].items[2]".
        Version.Items.push_back(ReadRow(Items[I], VEntry + ".items[" + std::to_string(I) + "]",
                                        JsonItemColumns, nullptr, {SoftwareID, VersionID}));
      }
      Product.Versions.push_back(std::move(Version));
    }
    Result.push_back(std::move(Product));
  }
  return Result;
}

// Inserts Row into Table with every column but its ID; links take the new IDs in Links, in
// column order. Returns the new row's ID.
template <std::size_t N>
std::int64_t InsertRow(TSQLiteDatabase& DB, const char* Table, const TKTRow& Row,
                       const std::array<TKTJsonColumn, N>& Columns,
                       const std::vector<std::int64_t>& Links) {
  // Builds the column list and the parameter list side by side, skipping the ID column so the
  // database assigns the ID: columns "ID", "A", "B" give "(A,B) VALUES(:A,:B)".
  std::string Names;
  std::string Values;
  std::size_t Link = 0;
  for (std::size_t C = 0; C < Columns.size(); ++C) {
    const TKTJsonColumn& Column = Columns[C];
    if (Column.Kind == TKTJsonKind::jkID) continue;
    const std::string Param = std::string(":") + Column.Name;
    Names += (Names.empty() ? "" : ",") + std::string(Column.Name);
    Values += (Values.empty() ? "" : ",") + Param;
    const TKTCell& Cell = Row.Cells[C];
    // A link cell holds the file's parent ID; the parent's new ID from Links is bound in its
    // place.
    if (Column.Kind == TKTJsonKind::jkLink)
      DB.AddParamInt(Param, Links.at(Link++));
    else if (const auto* Int = std::get_if<std::int64_t>(&Cell))
      DB.AddParamInt(Param, *Int);
    else if (const auto* Real = std::get_if<double>(&Cell))
      DB.AddParamFloat(Param, *Real);
    else
      DB.AddParamText(Param, std::get<std::string>(Cell));
  }
  try {
    // The statement text is made only of table and column names; every value goes in as a
    // parameter.
    DB.ExecSQL(std::string("INSERT INTO ") + Table + "(" + Names + ") VALUES(" + Values + ");");
  } catch (const ESQLiteException& Error) {
    throw EKImportError(Row.Entry + " could not be added: " + Error.what());
  }
  // Read right after this insert, on the same connection, so it is the row just added.
  const std::int64_t ID = sqlite3_last_insert_rowid(DB.Handle());
  // Keeps IDs within int32, so the cast in ImportJson keeps the value.
  if (ID > std::numeric_limits<std::int32_t>::max())
    throw EKImportError(Row.Entry + " could not be added: the database has run out of IDs");
  return ID;
}

}  // namespace

TKTImportResult ImportJson(std::string_view Text) {
  // The file is checked before the database is looked at, so a bad file's message wins over "No
  // database is open".
  const std::vector<TKTProductEntry> Products = ReadDocument(Text);
  if (!GlobalDataBase) throw EKImportError("No database is open");
  TSQLiteDatabase& DB = *GlobalDataBase;
  TKTImportResult Result;
  std::unique_ptr<TSQLiteTransaction> Transaction;
  try {
    // One transaction for the whole import; a failure to begin it is reworded as an import error.
    Transaction = std::make_unique<TSQLiteTransaction>(DB);
  } catch (const ESQLiteException& Error) {
    throw EKImportError(std::string("The import could not start: ") + Error.what());
  }
  for (const TKTProductEntry& Product : Products) {
    // Each parent goes in before its children, so its new ID is known when their links are bound.
    const std::int64_t SoftwareID = InsertRow(DB, "software", Product.Row, JsonSoftwareColumns, {});
    Result.SoftwareIDs.push_back(static_cast<std::int32_t>(SoftwareID));
    for (const TKTVersionEntry& Version : Product.Versions) {
      const std::int64_t VersionID =
          InsertRow(DB, "Versions", Version.Row, JsonVersionColumns, {SoftwareID});
      ++Result.Versions;
      for (const TKTRow& Item : Version.Items) {
        InsertRow(DB, "Items", Item, JsonItemColumns, {SoftwareID, VersionID});
        ++Result.Items;
      }
    }
  }
  try {
    // Nothing is committed until every row of every product has gone in; an EKImportError from
    // InsertRow leaves before this line.
    Transaction->Commit();
  } catch (const ESQLiteException& Error) {
    throw EKImportError(std::string("The import could not be saved: ") + Error.what());
  }
  return Result;
}

TKTImportResult ImportJsonFile(const std::string& FileName) {
  std::string Text;
  // "-" reads standard input to its end.
  if (FileName == "-") {
    Text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::error_code Ec;
    // With the error_code form a failing check returns false instead of throwing, and the open
    // below then reports the file.
    if (std::filesystem::is_directory(FileName, Ec))
      throw EKImportError("\"" + FileName + "\" is a folder, not a file");
    // Binary mode keeps the bytes unchanged for the parser.
    std::ifstream In(FileName, std::ios::binary);
    if (!In) throw EKImportError("Cannot read \"" + FileName + "\"");
    std::ostringstream Buffer;
    Buffer << In.rdbuf();
    // bad() reports a read error; an empty file passes here and goes on to the parser.
    if (In.bad()) throw EKImportError("Cannot read \"" + FileName + "\"");
    Text = Buffer.str();
  }
  return ImportJson(Text);
}

// E.g. new IDs 12 and 13, 3 versions and 1 item give: Imported 2 software (new IDs 12, 13) with 3
// versions and 1 item from "x.json".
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
