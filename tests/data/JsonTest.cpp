// The JSON file of a product: export and import on real database files, the round trip, and
// damaged files that must leave the database as it was.
#include <gtest/gtest.h>

#include <regex>

#include "TestSupport.h"
#include "data/BackUpExport.h"
#include "data/JsonExport.h"
#include "data/JsonImport.h"
#include "data/JsonValue.h"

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
  EXPECT_EQ(ParseJson(First).Find("products")->Items[0].Find("SoftwareName")->Text,
            "Quote \" back\\slash\ttab\nline ü €");

  CloseDataBase();
  SetDataBaseStoreDir((FTemp.Path() / "second").string() + "/");
  OpenNewDataBase();
  const TKTImportResult Result = ImportJson(First);
  ASSERT_EQ(Result.SoftwareIDs, std::vector<std::int32_t>{1});
  EXPECT_EQ(Result.Versions, 2);
  EXPECT_EQ(Result.Items, 3);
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

TEST(JsonValueTest, StringsAndNumbersReadExactly) {
  const TKTJsonValue V =
      ParseJson(R"({"s": "a\u00fc\ud83d\ude00\n", "r": 0.1, "i": -9223372036854775808})");
  EXPECT_EQ(V.Find("s")->Text, "aü😀\n");
  EXPECT_EQ(V.Find("r")->Real, 0.1);
  EXPECT_EQ(V.Find("i")->Integer, INT64_MIN);
  EXPECT_EQ(JsonReal(45000.0), "45000.0");
  EXPECT_EQ(ParseJson(JsonReal(0.1)).Real, 0.1);
  for (const char* Bad :
       {R"({"a": 1, "a": 2})", R"("\ud83d")", "[1,]", "01", "// c\n1", "[", "\"\t\""}) {
    EXPECT_THROW(ParseJson(Bad), EKJsonSyntax) << Bad;
  }
  std::string Deep(1000, '[');
  EXPECT_THROW(ParseJson(Deep), EKJsonSyntax);
}

}  // namespace
