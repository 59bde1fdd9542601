// The JSON file of a product: export and import on real database files, the round trip, and
// damaged files that must leave the database as it was.
#include <gtest/gtest.h>

#include <regex>

#include "TestSupport.h"
#include "data/files/TransferTarget.h"
#include "data/formats/JsonExport.h"
#include "data/formats/JsonImport.h"
#include "data/formats/JsonReader.h"
#include "support/ForeignWrite.h"

namespace {

// The IDs of a document replaced by "#", so two exports of the same data compare equal.
std::string WithoutIDs(const std::string& Json) {
  static const std::regex ID("\"(ID|SoftwareID|VersionID)\": [0-9]+");
  return std::regex_replace(Json, ID, "\"$1\": #");
}

// Every row of the three tables, as text.
std::string AllRows() {
  std::string Rows;
  for (const char* Table : {"software", "Versions", "Items"}) {
    auto T = GlobalDataBase->GetTable(std::string("SELECT * FROM ") + Table + " ORDER BY ID");
    for (; !T->Eof(); T->Next()) {
      Rows += Table;
      for (int C = 0; C < T->ColumnCount(); ++C) Rows += "|" + T->FieldAsString(C);
      Rows += "\n";
    }
  }
  return Rows;
}

class JsonTest : public TRepositoryTest {
 protected:
  // Product 2 of two, with texts and times that are easy to get wrong, a version without
  // items and an item whose version is gone (the program cannot show it, so it is left out).
  void AddSample() {
    AddProducts(1);
    TKTSoftware Software = MakeSoftware("Quote \" back\\slash\ttab\nline ü €");
    Software.CreatedTime = 45000.123456789;
    Softwares().InsertSoftware(Software);
    TKTVersion First = MakeVersion("1.0");
    First.StartTime = -1.5;
    First.EndTime = 1e300;  // no calendar form: its text is null
    Versions().InsertVersion(2, First);
    Versions().InsertVersion(2, MakeVersion("2.0"));
    Items().InsertItem(2, 1, MakeItem("need \x01", itNeed, stFinished));
    Items().InsertItem(2, 1, MakeItem("bug", itBug, stProcessing));
    Items().InsertItem(2, 1, MakeItem("fixed", itFixed));
    AddLooseItem(2, 99, "orphan", itBug);
  }
};

TEST_F(JsonTest, ExportImportIntoAnEmptyDataBaseAndExportAgainGiveTheSameJson) {
  AddSample();
  const std::string First = SoftwareToJson(2);
  EXPECT_NE(First.find("\"format\": 1"), std::string::npos);
  EXPECT_NE(First.find("\"CreatedTime\": 45000.123456789,"), std::string::npos) << First;
  EXPECT_NE(First.find("\"EndTimeText\": null"), std::string::npos);
  EXPECT_NE(First.find("\"StartTimeText\": \"1899-12-29T12:00:00.000\""), std::string::npos);
  EXPECT_EQ(First.find("orphan"), std::string::npos);

  CloseDataBase();
  SetDataBaseStoreDir((FTemp.Path() / "second").string() + "/");
  OpenNewDataBase();
  const TKTImportResult Result = ImportJson(First);
  ASSERT_EQ(Result.SoftwareIDs, std::vector<std::int32_t>{1});
  EXPECT_EQ(Result.Versions, 2);
  EXPECT_EQ(Result.Items, 3);
  TKTSoftware Copy;
  Softwares().GetSoftware(1, Copy);
  EXPECT_EQ(Copy.SoftwareName, "Quote \" back\\slash\ttab\nline ü €");
  const std::string Second = SoftwareToJson(1);
  EXPECT_NE(First, Second);
  EXPECT_EQ(WithoutIDs(First), WithoutIDs(Second));
  // The links follow the new IDs: the items are under the new product's first version.
  TKTItems Imported;
  Items().GetItemList(1, 1, itAll, Imported);
  EXPECT_EQ(Imported.size(), 3u);
}

TEST_F(JsonTest, ExportWritesThroughTheTargetChecks) {
  AddSample();
  const std::string Target = (FTemp.Path() / "p.json").string();
  ExportSoftwareJson(2, Target, false);
  EXPECT_EQ(ReadFile(Target), SoftwareToJson(2));
  EXPECT_THROW(ExportSoftwareJson(2, Target, false), EKTargetExists);
  EXPECT_THROW(ExportSoftwareJson(2, GetDataBaseFileName(), true), EKFileTransfer);
  EXPECT_THROW(SoftwareToJson(7), EKFileTransfer);
}

// A large product is handed on in pieces as it is read, not as one document, and the pieces
// hold one committed state: another program's write made after the first piece (the database
// in WAL mode, so that the writer is not kept waiting) is not in them.
TEST_F(JsonTest, ALargeProductIsWrittenInPiecesFromOneCommittedState) {
  AddSample();
  GlobalDataBase->ExecSQL("BEGIN");
  for (int Count = 0; Count < 3000; ++Count)
    Items().InsertItem(2, 2, MakeItem("item " + std::to_string(Count), itBug, stWaiting));
  GlobalDataBase->ExecSQL("COMMIT");
  Versions().InsertVersion(2, MakeVersion("3.0"));
  const std::string Whole = SoftwareToJson(2);
  GlobalDataBase->GetTableString("PRAGMA journal_mode=WAL");
  std::vector<std::string> Pieces;
  WriteSoftwareJson(2, [&](std::string_view Piece) {
    if (Pieces.empty())
      ExecOnFile(GetDataBaseFileName(),
                 "INSERT INTO Items(SoftwareID,VersionID,SortDescription,Notes,ItemType,Status,"
                 "CreatedTime) VALUES(2,3,'written meanwhile','',1,0,0)");
    Pieces.emplace_back(Piece);
  });
  ASSERT_GT(Pieces.size(), 2u);
  std::string Joined;
  for (const std::string& Piece : Pieces) {
    EXPECT_LT(Piece.size(), 128u * 1024u);
    Joined += Piece;
  }
  EXPECT_EQ(Joined, Whole);
  EXPECT_NE(SoftwareToJson(2).find("written meanwhile"), std::string::npos);
}

TEST_F(JsonTest, DamagedFilesChangeNothingAndNameTheEntry) {
  AddSample();
  const std::string Good = SoftwareToJson(2);
  auto Replace = [&](const std::string& From, const std::string& To) {
    std::string Text = Good;
    const std::size_t At = Text.find(From);
    EXPECT_NE(At, std::string::npos) << From;
    return Text.replace(At, From.size(), To);
  };
  const struct {
    std::string Text;
    std::string Message;
  } Cases[] = {
      {Good.substr(0, Good.size() / 2), "not valid JSON"},
      {"", "not valid JSON"},
      {Good + "{}", "after the end"},
      {Replace("\"format\": 1", "\"format\": 2"), "unknown format version"},
      {Replace("\"format\": 1", "\"format\": \"1\""), "unknown format version"},
      {Replace("\"Status\": 2", "\"Status\": \"2\""), "products[0].versions[0]: \"Status\""},
      {Replace("\"Status\": 2", "\"Status\": 3"), "\"Status\" must be a whole number from 0 to 2"},
      {Replace("\"ID\": 2", "\"ID\": 2147483648"), "products[0]: \"ID\" must be"},
      {Replace("\"ID\": 2", "\"ID\": -2"), "products[0]: \"ID\" must be"},
      {Replace("\"ID\": 2", "\"ID\": 18446744073709551618"), "too large"},
      {Replace("\"ID\": 2", "\"ID\": 2.0"), "\"ID\" must be a whole number"},
      {Replace("\"VersionID\": 1", "\"VersionID\": 2"), "items[0]: \"VersionID\" is 2"},
      {Replace("\"VersionName\"", "\"Version\""), "unknown member \"Version\""},
      {Replace("\"SortDescription\": \"need \\u0001\",", ""), "\"SortDescription\" is missing"},
      {Replace("\"CreatedTime\": 45000.123456789", "\"CreatedTime\": \"today\""),
       "products[0]: \"CreatedTime\" must be a number"},
      {Replace("\"CreatedTime\": 45000.123456789", "\"CreatedTime\": 1e999"), "out of range"},
      {Replace("\"items\": [", "\"items\": {"), "not valid JSON"},
      {Replace("ü", "\xff"), "not UTF-8"},
      // A text cannot hold it: the database would end the text there.
      {Replace("need \\u0001", "need \\u0000"), "a NUL character (\\u0000) in a string"},
  };
  const std::string Before = AllRows();
  for (const auto& Case : Cases) {
    try {
      ImportJson(Case.Text);
      ADD_FAILURE() << "accepted: " << Case.Text;
    } catch (const EKImportError& Error) {
      EXPECT_NE(std::string(Error.what()).find(Case.Message), std::string::npos)
          << Error.what() << " / expected " << Case.Message;
    }
    EXPECT_EQ(AllRows(), Before);
  }
}

TEST_F(JsonTest, AFailureHalfWayRollsBackWhatWasAdded) {
  AddSample();
  const std::string Good = SoftwareToJson(2);
  GlobalDataBase->ExecSQL("DROP TABLE Items");
  const std::int64_t Products = QueryInt("SELECT count(*) FROM software");
  const std::int64_t VersionRows = QueryInt("SELECT count(*) FROM versions");
  try {
    ImportJson(Good);
    ADD_FAILURE() << "the import succeeded without an Items table";
  } catch (const EKImportError& Error) {
    EXPECT_NE(std::string(Error.what()).find("products[0].versions[0].items[0] could not be added"),
              std::string::npos)
        << Error.what();
  }
  EXPECT_EQ(QueryInt("SELECT count(*) FROM software"), Products);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM versions"), VersionRows);
  // The connection is usable again: no transaction was left open.
  Softwares().InsertSoftware(MakeSoftware("after"));
  EXPECT_EQ(QueryInt("SELECT count(*) FROM software"), Products + 1);
}

// Files of millions of values and of an object with 200,000 members are read in linear time:
// within the test's time limit, where checking each name against every earlier one took
// minutes.
TEST_F(JsonTest, LargeDocumentsAreRefusedForWhatTheyHold) {
  std::string Members = "{\"format\": 1, \"products\": []";
  for (int M = 0; M < 200000; ++M)
    Members += ",\n  \"member " + std::to_string(M) + "\": \"value " + std::to_string(M) + "\"";
  std::string Values = "{\"format\": 1, \"products\": [0";
  for (int V = 1; V < 1000000; ++V) Values += ",0";
  const struct {
    std::string Text;
    std::string Message;
  } Cases[] = {
      {Members + "}", "The file: unknown member \"member 0\""},
      {Members + ",\n\"member 7\": 0}",
       "not valid JSON: line 200002, column 1: the member \"member 7\" is given twice"},
      {Values + "]}", "products[0]: an object expected"},
  };
  for (const auto& Case : Cases) {
    try {
      ImportJson(Case.Text);
      ADD_FAILURE() << "accepted";
    } catch (const EKImportError& Error) {
      EXPECT_NE(std::string(Error.what()).find(Case.Message), std::string::npos) << Error.what();
    }
  }
}

// Walks the value that starts at Reader's place into a text of its own, a shape that tells
// what was read: "{a:1,b:[t,n]}".
std::string Walk(TKTJsonReader& Reader) {
  switch (Reader.Read()) {
    case TKTJsonReader::TType::Null:
      return "n";
    case TKTJsonReader::TType::Bool:
      return Reader.Bool() ? "t" : "f";
    case TKTJsonReader::TType::Integer:
      return std::to_string(Reader.Integer());
    case TKTJsonReader::TType::Real:
      return JsonReal(Reader.Real());
    case TKTJsonReader::TType::Text:
      return "'" + Reader.Text() + "'";
    case TKTJsonReader::TType::Array: {
      std::string Out = "[";
      while (Reader.NextItem()) Out += (Out.size() > 1 ? "," : "") + Walk(Reader);
      return Out + "]";
    }
    case TKTJsonReader::TType::Object: {
      std::string Out = "{";
      while (Reader.NextMember()) {
        Out += (Out.size() > 1 ? "," : "") + Reader.Name() + ":";
        Out += Walk(Reader);
      }
      return Out + "}";
    }
  }
  return "?";
}

std::string ReadWhole(std::string_view Text) {
  TKTJsonReader Reader(Text);
  std::string Shape = Walk(Reader);
  Reader.Finish();
  return Shape;
}

TEST(JsonReaderTest, ValuesReadExactly) {
  EXPECT_EQ(ReadWhole(R"({"s": "a\u00fc\ud83d\ude00\n", "r": 0.1, "i": -9223372036854775808})"),
            "{s:'aü😀\n',r:0.1,i:-9223372036854775808}");
  EXPECT_EQ(ReadWhole(" [true, false, null, [], {}, {\"\": 2e0}] "), "[t,f,n,[],{},{:2.0}]");
  // A byte order mark is passed over.
  EXPECT_EQ(ReadWhole("\xEF\xBB\xBF{\"a\": [1]}"), "{a:[1]}");
  // What the JSON writer writes reads back as it was.
  for (const std::string Text : {"", "quote \" back\\slash", "\x01\x1f\t\r\n", "ü € 😀"}) {
    const std::string Quoted = JsonQuote(Text);
    TKTJsonReader Reader(Quoted);
    EXPECT_EQ(Reader.Read(), TKTJsonReader::TType::Text);
    EXPECT_EQ(Reader.Text(), Text);
  }
  for (const double Value : {0.1, 45000.0, -1.5, 1e300, 5e-324}) {
    const std::string Written = JsonReal(Value);
    TKTJsonReader Reader(Written);
    EXPECT_EQ(Reader.Read(), TKTJsonReader::TType::Real);
    EXPECT_EQ(Reader.Real(), Value);
  }
  EXPECT_EQ(JsonReal(45000.0), "45000.0");
}

TEST(JsonReaderTest, WhatIsNotJsonIsNamedWithItsPlace) {
  const struct {
    std::string Text;
    std::string Message;
  } Cases[] = {
      {R"({"a": 1, "a": 2})", "line 1, column 10: the member \"a\" is given twice"},
      {"{\"a\": {\"a\": 1},\n \"b\": 2, \"\\u0061\": 3}",
       "line 2, column 10: the member \"a\" is given twice"},
      {R"(["x\u0000"])", "line 1, column 4: a NUL character (\\u0000) in a string"},
      {"{\n\"\\u0000\": 1}", "line 2, column 2: a NUL character (\\u0000) in a string"},
      {std::string("[1,\0 2]", 7), "line 1, column 4: a NUL byte"},
      {"[\"\xff\"]", "line 1, column 3: not UTF-8 text"},
      {"\xEF\xBB\xBF[1,]", "line 1, column 4: a value expected"},
      {R"("\ud83d")", "line 1, column 2: a high surrogate without its low half"},
      {"[1,]", "line 1, column 4: a value expected"},
      {"[1 2]", "line 1, column 4: \"]\" expected"},
      {"01", "line 1, column 1: a number with a leading zero"},
      {"18446744073709551616", "the integer 18446744073709551616 is too large"},
      {"1e999", "the number 1e999 is out of range"},
      {"// c\n1", "line 1, column 1: a value expected"},
      {"[", "line 1, column 2: the file ends where a value was expected"},
      {"{\"a\" 1}", "line 1, column 6: \":\" expected"},
      {"\"\t\"", "line 1, column 2: a control character inside a string"},
      {"{} {}", "line 1, column 4: text after the end of the JSON value"},
      {std::string(1000, '['), "values nested too deeply"},
  };
  for (const auto& Case : Cases) {
    try {
      ReadWhole(Case.Text);
      ADD_FAILURE() << "accepted: " << Case.Text;
    } catch (const EKJsonSyntax& Error) {
      EXPECT_NE(std::string(Error.what()).find(Case.Message), std::string::npos)
          << Error.what() << " / expected " << Case.Message;
    }
  }
}

}  // namespace
