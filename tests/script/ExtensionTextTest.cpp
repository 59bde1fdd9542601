// The script text of an extension: its exact form for the worked example, for every member
// kind and for the shapes of methods and class hierarchies.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <iostream>
#include <limits>
#include <locale>
#include <vector>

#include "DemoClasses.h"
#include "script/ExtensionText.h"

namespace {

std::string TextOf(const TKTypeInfo& Info, void* Instance) {
  // Fills the extension text for Info using the member values of the object at Instance.
  return BuildExtensionText(Info, Instance);
}

// The text is a prologue that creates the class object only if it is not there yet. Each member
// then follows after a "\n\r" separator and a space: methods first, then fields, then properties.
// Each field and each property gives a declaration line and an assignment line. For TDemo that is
// 1 prologue + 2 methods + 2×2 fields + 2×2 properties = 11 lines.
TEST(ExtensionText, WorkedExampleGivesTheElevenLines) {
  TDemo Demo;
  // The assigned values come from Demo itself; Count and Title read the same members as FCount and
  // FTitle, so they repeat 3 and "Hello".
  EXPECT_EQ(TextOf(TDemoTypeInfo(), &Demo),
            "var TDemo; if(!TDemo) TDemo={};"
            "\n\r native function Add( A, B);"
            "\n\r native function Clear();"
            "\n\r var FCount;"
            "\n\r FCount=3;"
            "\n\r var FTitle;"
            "\n\r FTitle=\"Hello\";"
            "\n\r var Count;"
            "\n\r Count=3;"
            "\n\r var Title;"
            "\n\r Title=\"Hello\";");
}

struct TEmpty {};

// Members whose only purpose is their shape: parameter count, overloads, and a field beside a
// const getter.
struct TShapes {
  void One(int) {}
  void None() {}
  void Many(int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int,
            int, int, int, int, int, int, int, int, int) {}
  void Over(int) {}
  void Over(std::string, double) {}
  int FValue = 7;
  int Value() const { return 8; }
};

// Parameters are named by letter in order, A for the first; the 26-parameter case uses exactly A
// to Z. Overloads each get their own line under the same name, in registration order.
TEST(ExtensionText, MethodShapes) {
  TShapes Shapes;
  const struct {
    const char* Case;
    TKTypeInfoOf<TShapes> Info;
    std::string Expected;
  } Cases[] = {
      {"one parameter", TKTypeInfoBuilder<TShapes>("S").Method("One", &TShapes::One).Build(),
       "var S; if(!S) S={};\n\r native function One( A);"},
      {"no parameter", TKTypeInfoBuilder<TShapes>("S").Method("None", &TShapes::None).Build(),
       "var S; if(!S) S={};\n\r native function None();"},
      {"26 parameters", TKTypeInfoBuilder<TShapes>("S").Method("Many", &TShapes::Many).Build(),
       "var S; if(!S) S={};\n\r native function Many( A, B, C, D, E, F, G, H, I, J, K, L, M, N, "
       "O, P, Q, R, S, T, U, V, W, X, Y, Z);"},
      {"overloads in list order",
       TKTypeInfoBuilder<TShapes>("S")
           .Method("Over", static_cast<void (TShapes::*)(int)>(&TShapes::Over))
           .Method("Over", static_cast<void (TShapes::*)(std::string, double)>(&TShapes::Over))
           .Build(),
       "var S; if(!S) S={};\n\r native function Over( A);\n\r native function Over( A, B);"},
      {"properties registered first still follow the fields",
       TKTypeInfoBuilder<TShapes>("S")
           .Property("Value", &TShapes::Value)
           .Field("FValue", &TShapes::FValue)
           .Build(),
       "var S; if(!S) S={};\n\r var FValue;\n\r FValue=7;\n\r var Value;\n\r Value=8;"},
  };
  // Case.Case is printed with a failure to tell which shape went wrong.
  for (const auto& Case : Cases) EXPECT_EQ(TextOf(Case.Info, &Shapes), Case.Expected) << Case.Case;
}

TEST(ExtensionText, ClassWithoutMembersGivesThePrologueAlone) {
  TEmpty Empty;
  const auto Info = TKTypeInfoBuilder<TEmpty>("TEmpty").Build();
  // With no members, no "\n\r" separator follows the prologue.
  EXPECT_EQ(TextOf(Info, &Empty), "var TEmpty; if(!TEmpty) TEmpty={};");
}

struct TBase {
  virtual ~TBase() = default;
  void BaseRun() {}
  int FBase = 1;
};
struct TMiddle : TBase {
  void MiddleRun() {}
  int FMiddle = 2;
  int Middle() const { return 20; }
};
struct TLeaf : TMiddle {
  void LeafRun() {}
  int FLeaf = 3;
};

const TKTypeInfoOf<TBase>& BaseInfo() {
  // Kept in a function-local static so TMiddle's info can refer to it as its ancestor, and so it
  // is built once.
  static const auto Info = TKTypeInfoBuilder<TBase>("TBase")
                               .Method("BaseRun", &TBase::BaseRun)
                               .Field("FBase", &TBase::FBase)
                               .Build();
  return Info;
}
const TKTypeInfoOf<TMiddle>& MiddleInfo() {
  static const auto Info = TKTypeInfoBuilder<TMiddle>("TMiddle")
                               .Ancestor(BaseInfo())
                               .Method("MiddleRun", &TMiddle::MiddleRun)
                               .Field("FMiddle", &TMiddle::FMiddle)
                               .Property("Middle", &TMiddle::Middle)
                               .Build();
  return Info;
}

// Within each section, the class's own members come first and then each ancestor's, nearest first.
// Methods of all levels come before fields of all levels, which come before properties. This holds
// even though Ancestor is called after TLeaf's own members; Middle's property reads 20 from Leaf.
TEST(ExtensionText, InheritedMembersFollowTheOwnNearestAncestorFirst) {
  TLeaf Leaf;
  const auto Info = TKTypeInfoBuilder<TLeaf>("TLeaf")
                        .Method("LeafRun", &TLeaf::LeafRun)
                        .Field("FLeaf", &TLeaf::FLeaf)
                        .Ancestor(MiddleInfo())
                        .Build();
  EXPECT_EQ(TextOf(Info, &Leaf),
            "var TLeaf; if(!TLeaf) TLeaf={};"
            "\n\r native function LeafRun();"
            "\n\r native function MiddleRun();"
            "\n\r native function BaseRun();"
            "\n\r var FLeaf;\n\r FLeaf=3;"
            "\n\r var FMiddle;\n\r FMiddle=2;"
            "\n\r var FBase;\n\r FBase=1;"
            "\n\r var Middle;\n\r Middle=20;");
}

enum class TColour { Red, Green, Blue };

struct TKinds {
  std::int8_t FInt8 = -5;
  std::uint32_t FUInt32 = 4000000000u;
  std::int64_t FInt64 = (std::int64_t{1} << 32) + 7;
  bool FBool = true;
  TColour FColour = TColour::Blue;
  TKSet<TColour> FSet{TColour::Green, TColour::Blue};
  double FDouble = 1234.5678;
  long double FLong = 1e20L;
  float FNegative = -0.5f;
  char FChar = 'x';
  char16_t FWChar = u'\u00e9';
  TKShortString FShort{"short"};
  std::string FAnsi = "ansi";
  std::wstring FWide = L"wide";
  std::u16string FUnicode = u"uni\u2028code";
  TKinds* FNull = nullptr;
  TKinds* FSelf = this;
  std::vector<int> FOther{1, 2};
};

// One field of every kind the builder accepts, each with a value that makes the written form
// visible.
TEST(ExtensionText, EveryKindWritesItsValue) {
  TKinds Kinds;
  const auto Info = TKTypeInfoBuilder<TKinds>("K")
                        .Field("FInt8", &TKinds::FInt8)
                        .Field("FUInt32", &TKinds::FUInt32)
                        .Field("FInt64", &TKinds::FInt64)
                        .Field("FBool", &TKinds::FBool)
                        .Field("FColour", &TKinds::FColour)
                        .Field("FSet", &TKinds::FSet)
                        .Field("FDouble", &TKinds::FDouble)
                        .Field("FLong", &TKinds::FLong)
                        .Field("FNegative", &TKinds::FNegative)
                        .Field("FChar", &TKinds::FChar)
                        .Field("FWChar", &TKinds::FWChar)
                        .Field("FShort", &TKinds::FShort)
                        .Field("FAnsi", &TKinds::FAnsi)
                        .Field("FWide", &TKinds::FWide)
                        .Field("FUnicode", &TKinds::FUnicode)
                        .Field("FNull", &TKinds::FNull)
                        .Field("FSelf", &TKinds::FSelf)
                        .Field("FOther", &TKinds::FOther)
                        .Build();
  // Worked values from this expectation: 4000000000 is written as 4000000000 − 4294967296 =
  // −294967296, and 2^32 + 7 as its low 32 bits, 7. Blue is written as its position, 2. The set
  // {Green, Blue} becomes the bits 1<<1 + 1<<2 = 6. The double appears with six significant
  // digits, 1234.57, while the long double and the float get two decimals. Both pointers give {},
  // and the vector gets a declaration only.
  EXPECT_EQ(TextOf(Info, &Kinds),
            "var K; if(!K) K={};"
            "\n\r var FInt8;\n\r FInt8=-5;"
            "\n\r var FUInt32;\n\r FUInt32=-294967296;"
            "\n\r var FInt64;\n\r FInt64=7;"
            "\n\r var FBool;\n\r FBool=1;"
            "\n\r var FColour;\n\r FColour=2;"
            "\n\r var FSet;\n\r FSet=6;"
            "\n\r var FDouble;\n\r FDouble=1234.57;"
            "\n\r var FLong;\n\r FLong=100000000000000000000.00;"
            "\n\r var FNegative;\n\r FNegative=-0.50;"
            "\n\r var FChar;\n\r FChar=\"x\";"
            "\n\r var FWChar;\n\r FWChar=\"\u00e9\";"
            "\n\r var FShort;\n\r FShort=\"short\";"
            "\n\r var FAnsi;\n\r FAnsi=\"ansi\";"
            "\n\r var FWide;\n\r FWide=\"wide\";"
            "\n\r var FUnicode;\n\r FUnicode=\"uni\\u2028code\";"
            "\n\r var FNull;\n\r FNull={};"
            "\n\r var FSelf;\n\r FSelf={};"
            "\n\r var FOther;");
}

// Quote and backslash get a backslash. \n, \r, \t, \b, \f and \v are written as letters, and other
// control bytes and 0x7F as \x with two upper-case hex digits. U+2028 and U+2029 are escaped
// because script treats them as line ends. Their neighbours U+2027 and U+202A, like ä and €, pass
// through as UTF-8.
TEST(ExtensionText, StringBodiesEscapeWhatScriptCannotHoldLiterally) {
  const struct {
    std::string Text;
    std::string Body;
  } Cases[] = {
      {"plain \u00e4\u20ac", "plain \u00e4\u20ac"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"C:\\dir\\", "C:\\\\dir\\\\"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\x01\x1f\x7f\b\f\v", "\\x01\\x1F\\x7F\\b\\f\\v"},
      {"\u2028|\u2029", "\\u2028|\\u2029"},
      {"\u2027\u202a", "\u2027\u202a"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(ScriptStringBody(Case.Text), Case.Body) << Case.Text;
}

TEST(ExtensionText, FloatsHaveTwoDecimalsAndScriptNamesWhenNotFinite) {
  // Rounding goes to two decimals, so -3.999 becomes -4.00. Non-finite values take script's own
  // names rather than C's.
  EXPECT_EQ(FormatFixed2(2.5L), "2.50");
  EXPECT_EQ(FormatFixed2(0.0L), "0.00");
  EXPECT_EQ(FormatFixed2(-3.999L), "-4.00");
  EXPECT_EQ(FormatFixed2(std::numeric_limits<long double>::quiet_NaN()), "NaN");
  EXPECT_EQ(FormatFixed2(std::numeric_limits<long double>::infinity()), "Infinity");
  EXPECT_EQ(FormatFixed2(-std::numeric_limits<long double>::infinity()), "-Infinity");
}

// A decimal comma in the C++ global locale, and in the C locale when the machine has a
// locale with one (none is generated here).
struct TCommaPunct : std::numpunct<char> {
  // Makes any locale-aware formatting in the C++ global locale produce a comma where the decimal
  // point goes.
  char do_decimal_point() const override { return ','; }
};

TEST(ExtensionText, FloatIgnoresTheLocalesDecimalComma) {
  struct TDouble {
    double FRate = 2.5;
  } Value;
  const auto Info = TKTypeInfoBuilder<TDouble>("D").Field("FRate", &TDouble::FRate).Build();
  // Both the C++ global locale and the C LC_NUMERIC locale are switched, so the text must come out
  // right under either. Both are restored straight after the one call, before the check.
  const std::locale SavedGlobal =
      std::locale::global(std::locale(std::locale::classic(), new TCommaPunct));
  const std::string SavedC = std::setlocale(LC_NUMERIC, nullptr);
  const char* CommaLocale = nullptr;
  // The first installed locale from this list is used. If none is installed, only the C++ global
  // locale carries the comma, and a note says so.
  for (const char* Name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"})
    if (std::setlocale(LC_NUMERIC, Name)) {
      CommaLocale = Name;
      break;
    }
  const std::string Text = TextOf(Info, &Value);
  std::setlocale(LC_NUMERIC, SavedC.c_str());
  std::locale::global(SavedGlobal);
  EXPECT_EQ(Text, "var D; if(!D) D={};\n\r var FRate;\n\r FRate=2.50;");
  if (!CommaLocale) std::cout << "(no C locale with a decimal comma installed)\n";
}

struct TBroken {
  // A getter that throws stands for a member whose value cannot be read.
  int Fails() const { throw std::runtime_error("cannot read"); }
};

TEST(ExtensionText, UnreadableMemberRaisesItsError) {
  TBroken Broken;
  const auto Info = TKTypeInfoBuilder<TBroken>("B").Property("Fails", &TBroken::Fails).Build();
  // The error is expected to leave BuildExtensionText rather than be written as a value or
  // swallowed.
  EXPECT_THROW(TextOf(Info, &Broken), std::runtime_error);
}

}  // namespace
