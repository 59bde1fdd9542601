// The JSON reader and the import on any input. The reader either reads a text whole (its
// texts UTF-8 without NUL, Peek telling what Read then reads) or refuses it naming a line
// and column; the import's check refuses exactly the texts the reader refuses as "not valid
// JSON"; an accepted import adds its counts of rows and exports again to a file the import
// accepts; and what the writer quotes reads back as it was.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "data/formats/JsonExport.h"
#include "data/formats/JsonImport.h"
#include "data/formats/JsonReader.h"
#include "data/sqlite/DataBase.h"

namespace {

using TType = TKTJsonReader::TType;

void CheckText(const std::string& Text) {
  FuzzCheck(IsUtf8(Text), "a text read is not UTF-8");
  FuzzCheck(Text.find('\0') == std::string::npos, "a text read holds a NUL");
}

// Reads the value that starts here and all it holds; every other entry of a container is
// skipped instead, so both ways are taken.
void Walk(TKTJsonReader& Reader) {
  const TType Peeked = Reader.Peek();
  const TType Type = Reader.Read();
  FuzzCheck(Peeked == Type, "Peek told another type than Read read");
  if (Type == TType::Text) CheckText(Reader.Text());
  if (Type == TType::Real) FuzzCheck(Reader.Real() == Reader.Real(), "a real number is NaN");
  bool Skip = false;
  if (Type == TType::Array) {
    while (Reader.NextItem()) (Skip = !Skip) ? Reader.Skip() : Walk(Reader);
  } else if (Type == TType::Object) {
    while (Reader.NextMember()) {
      CheckText(Reader.Name());
      (Skip = !Skip) ? Reader.Skip() : Walk(Reader);
    }
  }
}

std::int64_t Rows(const char* Table) {
  return std::stoll(GlobalDataBase->GetTableString(std::string("SELECT count(*) FROM ") + Table));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static const bool Opened = (OpenFuzzDataBase(), true);
  (void)Opened;
  const std::string Text(reinterpret_cast<const char*>(Data), Size);

  bool Json = true;
  try {
    TKTJsonReader Reader(Text);
    Walk(Reader);
    Reader.Finish();
  } catch (const EKJsonSyntax& Error) {
    Json = false;
    FuzzCheck(std::string_view(Error.what()).starts_with("line "),
              std::string("a refusal without its place: ") + Error.what());
  }

  try {
    const TKCJsonImport Import(Text);
    FuzzCheck(Json, "the import took what the reader refuses");
    const std::int64_t Products = Rows("software"), Versions = Rows("Versions");
    const std::int64_t Items = Rows("Items");
    const TKTImportResult Result = Import.Add();
    FuzzCheck(Rows("software") == Products + static_cast<std::int64_t>(Result.SoftwareIDs.size()) &&
                  Rows("Versions") == Versions + Result.Versions &&
                  Rows("Items") == Items + Result.Items,
              "the import added other rows than it counted");
    for (const std::int32_t ID : Result.SoftwareIDs) TKCJsonImport Again(SoftwareToJson(ID));
    GlobalDataBase->ExecSQL("DELETE FROM software");
    GlobalDataBase->ExecSQL("DELETE FROM versions");
    GlobalDataBase->ExecSQL("DELETE FROM Items");
  } catch (const EKImportError& Error) {
    const bool Syntax = std::string_view(Error.what()).starts_with("The file is not valid JSON: ");
    FuzzCheck(Syntax != Json, std::string("the import and the reader disagree: ") + Error.what());
  }

  if (IsUtf8(Text) && Text.find('\0') == std::string::npos) {
    const std::string Quoted = JsonQuote(Text);
    TKTJsonReader Reader(Quoted);
    FuzzCheck(Reader.Read() == TType::Text && Reader.Text() == Text, "a quoted text changed");
    Reader.Finish();
  }
  return 0;
}
