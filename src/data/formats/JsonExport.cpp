/*
 * Writes one product, its versions and their items as indented JSON, reading rows through the
 * global connection inside one savepoint. TKCJsonWriter collects the text in a buffer and hands it
 * to a sink whenever a piece fills. WriteSoftwareJson builds the outer object and, for each
 * version, calls WriteItems to append that version's items array. SoftwareToJson gathers the
 * pieces into one string, while ExportSoftwareJson checks the target, streams into a
 * TKCReplaceFile and reaches Commit only once the whole document has been written.
 */
#include "data/formats/JsonExport.h"

#include <glib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/ReplaceFile.h"
#include "data/db/GlobalDataBase.h"
#include "data/db/Table.h"
#include "data/files/TransferTarget.h"
#include "data/formats/JsonFormat.h"
#include "data/formats/JsonReader.h"

namespace {

// Every query and the savepoint go through here, so a closed database raises EKFileTransfer before
// anything is read.
IKDbConnection& Connection() {
  if (!GlobalDataBase) throw EKFileTransfer("No database is open");
  return *GlobalDataBase;
}

// The document is written into a buffer handed on to the sink in pieces of about this size,
// so the memory a JSON export needs does not grow with the product.
constexpr std::size_t PieceSize = 64 * 1024;

class TKCJsonWriter {
 public:
  // The extra 4096 bytes cover text appended past PieceSize before the next Flush without a
  // reallocation, as long as that overshoot stays under 4096 bytes.
  explicit TKCJsonWriter(const TKTJsonSink& Sink) : FSink(Sink) { FOut.reserve(PieceSize + 4096); }
  std::string& Out() { return FOut; }
  void Indent(int Level) { FOut.append(static_cast<std::size_t>(Level) * 2, ' '); }
  // Hands the text so far to the sink once a piece is full, or always when Last.
  void Flush(bool Last = false) {
    // Flush is called only after each item and at the end. A buffer holding 70000 bytes after an
    // item is handed on and cleared; one holding 30000 bytes waits. With Last set, an empty buffer
    // is still skipped.
    if (FOut.empty() || (!Last && FOut.size() < PieceSize)) return;
    FSink(FOut);
    FOut.clear();
  }

  // The current row of Table as the members of one entry, each on its own line and each ended
  // by ",\n" (the caller adds its own members after them). Entry names the row in messages.
  template <std::size_t N>
  void WriteColumns(const TKDbTable& Table, const std::array<TKTJsonColumn, N>& Columns,
                    const std::array<int, N>& Indexes, int Level, const char* Entry,
                    std::int64_t EntryID) {
    for (std::size_t Column = 0; Column < N; ++Column) {
      const TKTJsonColumn& Each = Columns[Column];
      const int Index = Indexes[Column];
      Indent(Level);
      AppendJsonQuoted(FOut, Each.Name);
      FOut += ": ";
      // jkID, jkLink, jkInteger and jkOrdinal all fall to default and are written as plain
      // integers.
      switch (Each.Kind) {
        case TKTJsonKind::jkText: {
          const std::string_view Text = Table.FieldAsView(Index);
          if (!g_utf8_validate(Text.data(), static_cast<gssize>(Text.size()), nullptr))
            throw EKFileTransfer("The " + std::string(Each.Name) + " of " + Entry + " " +
                                 std::to_string(EntryID) +
                                 " is not UTF-8 text and cannot be written as JSON");
          AppendJsonQuoted(FOut, Text);
          FOut += ",\n";
          break;
        }
        // A time becomes two members, for example "CreatedTime" holding the number and
        // "CreatedTimeText" holding its text, so the finiteness check must come before either is
        // written.
        case TKTJsonKind::jkTime: {
          const double Time = Table.FieldAsDouble(Index);
          if (!std::isfinite(Time))
            throw EKFileTransfer("The " + std::string(Each.Name) + " of " + Entry + " " +
                                 std::to_string(EntryID) +
                                 " is not a finite number and cannot be written as JSON");
          FOut += JsonReal(Time);
          FOut += ",\n";
          Indent(Level);
          FOut += '"';
          FOut += Each.Name;
          FOut += "Text\": ";
          const std::string Text = JsonTimeText(Time);
          // JsonTimeText returns empty when the number has no calendar form, and that is written
          // as JSON null.
          if (Text.empty())
            FOut += "null";
          else
            AppendJsonQuoted(FOut, Text);
          FOut += ",\n";
          break;
        }
        default:
          FOut += std::to_string(Table.FieldAsInteger(Index));
          FOut += ",\n";
      }
    }
  }

 private:
  const TKTJsonSink& FSink;
  std::string FOut;
};

template <std::size_t N>
std::array<int, N> ColumnIndexes(const TKDbTable& Table,
                                 const std::array<TKTJsonColumn, N>& Columns) {
  // Names are looked up once per result, so the row loops read fields by position.
  std::array<int, N> Indexes{};
  for (std::size_t Column = 0; Column < N; ++Column)
    Indexes[Column] = Table.ColumnIndex(Columns[Column].Name);
  return Indexes;
}

std::unique_ptr<TKDbTable> Query(const std::string& SQL, std::int64_t SoftwareID,
                                 std::int64_t VersionID = 0) {
  IKDbConnection& DB = Connection();
  DB.AddParamInt(":SI", SoftwareID);
  DB.AddParamInt(":VI", VersionID);
  return DB.GetTable(SQL);
}

void WriteItems(TKCJsonWriter& Writer, std::int64_t SoftwareID, std::int64_t VersionID) {
  auto Items = Query("SELECT * FROM Items WHERE SoftwareID=:SI AND VersionID=:VI ORDER BY ID",
                     SoftwareID, VersionID);
  const auto Indexes = ColumnIndexes(*Items, JsonItemColumns);
  const int IDColumn = Items->ColumnIndex("ID");
  std::string& Out = Writer.Out();
  Writer.Indent(5);
  Out += "\"items\": [";
  // First picks the separator: the first entry follows "[" with a line break and each later one
  // with ",\n". An empty result prints just "[", a line break and the indented "]".
  for (bool First = true; !Items->Eof(); Items->Next(), First = false) {
    Out += First ? "\n" : ",\n";
    Writer.Indent(6);
    Out += "{\n";
    Writer.WriteColumns(*Items, JsonItemColumns, Indexes, 7, "item",
                        Items->FieldAsInteger(IDColumn));
    // WriteColumns ends every member with ",\n", so erasing one character at size minus 2 turns
    // the last "null,\n" into "null\n".
    Out.erase(Out.size() - 2, 1);  // the last member has no comma
    Writer.Indent(6);
    Out += "}";
    Writer.Flush();
  }
  Out += "\n";
  Writer.Indent(5);
  Out += "]\n";
}

// Ends the read transaction the export ran in, also when it raised.
class TKCReadSnapshot {
 public:
  // The savepoint opens with the object and is released when it is destroyed, so every query of
  // the export sees one committed state.
  TKCReadSnapshot() { Connection().ExecSQL("SAVEPOINT JsonExport"); }
  ~TKCReadSnapshot() {
    // The destructor swallows the error, since an exception escaping it while another is unwinding
    // would terminate the program.
    try {
      Connection().ExecSQL("RELEASE JsonExport");
    } catch (const std::exception& Error) {
      g_warning("The JSON export's read transaction did not end: %s", Error.what());
    }
  }
  TKCReadSnapshot(const TKCReadSnapshot&) = delete;
  TKCReadSnapshot& operator=(const TKCReadSnapshot&) = delete;
};

}  // namespace

std::string JsonTimeText(TDateTime Value) {
  const std::optional<TKTCalendarTime> Time = OleDateToCalendar(Value);
  if (!Time) return "";
  char Buffer[48];
  std::snprintf(Buffer, sizeof Buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", Time->Year,
                Time->Month, Time->Day, Time->Hour, Time->Minute, Time->Second, Time->Millisecond);
  return Buffer;
}

void WriteSoftwareJson(std::int32_t SoftwareID, const TKTJsonSink& Sink) {
  // One committed state, whatever another program writes meanwhile.
  const TKCReadSnapshot Snapshot;
  auto Software = Query("SELECT * FROM software WHERE ID=:SI", SoftwareID);
  // No rows means no such product, and nothing has reached the sink yet.
  if (Software->Eof()) throw EKFileTransfer("No software has the ID " + std::to_string(SoftwareID));
  TKCJsonWriter Writer(Sink);
  std::string& Out = Writer.Out();
  Out += "{\n";
  Writer.Indent(1);
  Out += "\"format\": " + std::to_string(JsonFormatVersion) + ",\n";
  Writer.Indent(1);
  Out += "\"products\": [\n";
  Writer.Indent(2);
  Out += "{\n";
  // The software members keep their trailing ",\n" because the "versions" member follows them.
  Writer.WriteColumns(*Software, JsonSoftwareColumns, ColumnIndexes(*Software, JsonSoftwareColumns),
                      3, "software", SoftwareID);
  Writer.Indent(3);
  Out += "\"versions\": [";
  // The versions and items the program shows: items belong to a version of the product.
  auto Versions = Query("SELECT * FROM Versions WHERE SoftwareID=:SI ORDER BY ID", SoftwareID);
  const auto Indexes = ColumnIndexes(*Versions, JsonVersionColumns);
  const int IDColumn = Versions->ColumnIndex("ID");
  for (bool First = true; !Versions->Eof(); Versions->Next(), First = false) {
    const std::int64_t VersionID = Versions->FieldAsInteger(IDColumn);
    Out += First ? "\n" : ",\n";
    Writer.Indent(4);
    Out += "{\n";
    Writer.WriteColumns(*Versions, JsonVersionColumns, Indexes, 5, "version", VersionID);
    // Each version runs its own items query, which closes the version object without a trailing
    // comma.
    WriteItems(Writer, SoftwareID, VersionID);
    Writer.Indent(4);
    Out += "}";
  }
  Out += "\n";
  Writer.Indent(3);
  Out += "]\n";
  Writer.Indent(2);
  Out += "}\n";
  Writer.Indent(1);
  Out += "]\n}\n";
  // Last forces out whatever remains, however small.
  Writer.Flush(true);
}

std::string SoftwareToJson(std::int32_t SoftwareID) {
  std::string Document;
  WriteSoftwareJson(SoftwareID, [&](std::string_view Piece) { Document += Piece; });
  return Document;
}

void ExportSoftwareJson(std::int32_t SoftwareID, const std::string& Target, bool AllowReplace) {
  // This runs outside the try, so EKTargetExists reaches the caller as its own type.
  CheckTransferTarget(Target, AllowReplace, "JSON file");
  try {
    TKCReplaceFile File(Target, "The JSON file");
    WriteSoftwareJson(SoftwareID, [&](std::string_view Piece) { File.Write(Piece); });
    File.Commit();
  } catch (const std::runtime_error& Error) {
    throw EKFileTransfer(Error.what());
  }
}
