#include "data/formats/JsonExport.h"

#include <glib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/ReplaceFile.h"
#include "data/files/TransferTarget.h"
#include "data/formats/JsonFormat.h"
#include "data/formats/JsonReader.h"
#include "data/sqlite/DataBase.h"
#include "data/sqlite/SQLiteTable.h"

namespace {

TSQLiteDatabase& Connection() {
  if (!GlobalDataBase) throw EKFileTransfer("No database is open");
  return *GlobalDataBase;
}

// Indentation of one level of the document.
std::string Indent(int Level) {
  return std::string(static_cast<std::size_t>(Level) * 2, ' ');
}

// Writes the current row of Table as the members of one entry, each on its own line and each
// ended by ",\n" (the caller adds its own members after them). Entry names the row in
// messages.
template <std::size_t N>
void WriteColumns(std::string& Out, const TSQLiteTable& Table,
                  const std::array<TKTJsonColumn, N>& Columns, int Level,
                  const std::string& Entry) {
  for (const TKTJsonColumn& Column : Columns) {
    const int Index = Table.ColumnIndex(Column.Name);
    const std::string Key = Indent(Level) + JsonQuote(Column.Name) + ": ";
    switch (Column.Kind) {
      case TKTJsonKind::jkText: {
        const std::string Text = Table.FieldAsString(Index);
        if (!g_utf8_validate(Text.data(), static_cast<gssize>(Text.size()), nullptr))
          throw EKFileTransfer("The " + std::string(Column.Name) + " of " + Entry +
                               " is not UTF-8 text and cannot be written as JSON");
        Out += Key + JsonQuote(Text) + ",\n";
        break;
      }
      case TKTJsonKind::jkTime: {
        const double Time = Table.FieldAsDouble(Index);
        if (!std::isfinite(Time))
          throw EKFileTransfer("The " + std::string(Column.Name) + " of " + Entry +
                               " is not a finite number and cannot be written as JSON");
        const std::string Text = JsonTimeText(Time);
        Out += Key + JsonReal(Time) + ",\n";
        Out += Indent(Level) + JsonQuote(std::string(Column.Name) + "Text") + ": " +
               (Text.empty() ? std::string("null") : JsonQuote(Text)) + ",\n";
        break;
      }
      default:
        Out += Key + std::to_string(Table.FieldAsInteger(Index)) + ",\n";
    }
  }
}

std::unique_ptr<TSQLiteTable> Query(const std::string& SQL, std::int64_t SoftwareID,
                                    std::int64_t VersionID = 0) {
  TSQLiteDatabase& DB = Connection();
  DB.AddParamInt(":SI", SoftwareID);
  DB.AddParamInt(":VI", VersionID);
  return DB.GetTable(SQL);
}

void WriteItems(std::string& Out, std::int64_t SoftwareID, std::int64_t VersionID) {
  auto Items = Query("SELECT * FROM Items WHERE SoftwareID=:SI AND VersionID=:VI ORDER BY ID",
                     SoftwareID, VersionID);
  Out += Indent(5) + "\"items\": [";
  for (bool First = true; !Items->Eof(); Items->Next(), First = false) {
    Out += (First ? "\n" : ",\n") + Indent(6) + "{\n";
    const std::string Entry =
        "item " + std::to_string(Items->FieldAsInteger(Items->ColumnIndex("ID")));
    WriteColumns(Out, *Items, JsonItemColumns, 7, Entry);
    Out.erase(Out.size() - 2, 1);  // the last member has no comma
    Out += Indent(6) + "}";
  }
  Out += "\n" + Indent(5) + "]\n";
}

}  // namespace

std::string JsonTimeText(TDateTime Value) {
  const std::optional<TKTCalendarTime> Time = OleDateToCalendar(Value);
  if (!Time) return "";
  char Buffer[48];
  std::snprintf(Buffer, sizeof Buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", Time->Year,
                Time->Month, Time->Day, Time->Hour, Time->Minute, Time->Second, Time->Millisecond);
  return Buffer;
}

std::string SoftwareToJson(std::int32_t SoftwareID) {
  auto Software = Query("SELECT * FROM software WHERE ID=:SI", SoftwareID);
  if (Software->Eof()) throw EKFileTransfer("No software has the ID " + std::to_string(SoftwareID));
  std::string Out = "{\n" + Indent(1) + "\"format\": " + std::to_string(JsonFormatVersion) + ",\n" +
                    Indent(1) + "\"products\": [\n" + Indent(2) + "{\n";
  WriteColumns(Out, *Software, JsonSoftwareColumns, 3, "software " + std::to_string(SoftwareID));
  Out += Indent(3) + "\"versions\": [";
  // The versions and items the program shows: items belong to a version of the product.
  auto Versions = Query("SELECT * FROM Versions WHERE SoftwareID=:SI ORDER BY ID", SoftwareID);
  for (bool First = true; !Versions->Eof(); Versions->Next(), First = false) {
    const std::int64_t VersionID = Versions->FieldAsInteger(Versions->ColumnIndex("ID"));
    Out += (First ? "\n" : ",\n") + Indent(4) + "{\n";
    WriteColumns(Out, *Versions, JsonVersionColumns, 5, "version " + std::to_string(VersionID));
    WriteItems(Out, SoftwareID, VersionID);
    Out += Indent(4) + "}";
  }
  Out += "\n" + Indent(3) + "]\n" + Indent(2) + "}\n" + Indent(1) + "]\n}\n";
  return Out;
}

void ExportSoftwareJson(std::int32_t SoftwareID, const std::string& Target, bool AllowReplace) {
  CheckTransferTarget(Target, AllowReplace, "JSON file");
  const std::string Text = SoftwareToJson(SoftwareID);
  try {
    TKCReplaceFile File(Target, "The JSON file");
    File.Write(Text);
    File.Commit();
  } catch (const std::runtime_error& Error) {
    throw EKFileTransfer(Error.what());
  }
}
