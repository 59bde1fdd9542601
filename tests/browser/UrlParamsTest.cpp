/*
 * Checks the helpers that read command URLs and parameters. ParseCommandUrl splits a URL into a
 * command and raw entries, and SplitParams breaks text at ampersands while honouring quotes.
 * TKTParamList looks names up, ParamToIDs and ParamToInt read numbers, and DecodeParam and
 * PercentDecodeBytes undo percent escapes. ReadPostParams fills the list from posted data. The
 * parse cases show entries stay raw; decoding happens only when a value is passed to the decoders.
 * Most checks are table-driven through parameterized suites.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "browser/UrlParams.h"
#include "support/FakeEngine.h"

namespace {

struct TParseCase {
  const char* Url;
  const char* Command;
  std::vector<std::string> Entries;
};

class ParseCommandUrlTest : public ::testing::TestWithParam<TParseCase> {};

TEST_P(ParseCommandUrlTest, GivesCommandAndRawEntries) {
  TKTParamList Params;
  // The command comes back as the result, while the entries are collected into Params.
  EXPECT_EQ(ParseCommandUrl(GetParam().Url, Params), GetParam().Command);
  EXPECT_EQ(Params.Entries(), GetParam().Entries);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, ParseCommandUrlTest,
    ::testing::Values(TParseCase{"client://Ordwell/GetSoftwareVersion?SoftwareID=3",
                                 "GetSoftwareVersion",
                                 {"SoftwareID=3"}},
                      TParseCase{"client://Ordwell/AddSoftware", "AddSoftware", {}},
                      // The slash becomes a backslash, so no command matches.
                      TParseCase{"client://Ordwell/GetSoftwareVersion/?SoftwareID=3",
                                 "GetSoftwareVersion\\",
                                 {"SoftwareID=3"}},
                      // The same happens inside parameter values.
                      TParseCase{"client://Ordwell/X?a=a/b", "X", {"a=a\\b"}},
                      // The host is searched case-sensitively; without it the command is empty.
                      TParseCase{"client://ordwell/AddSoftware", "", {}},
                      TParseCase{"client://Ordwell", "", {}},
                      TParseCase{"client://Ordwell/", "", {}},
                      // The character after the host is skipped whatever it is.
                      TParseCase{"client://OrdwellXBackUp", "BackUp", {}},
                      // Without the scheme marker the text is taken from its ninth character on.
                      TParseCase{"12345678Ordwell/BackUp", "BackUp", {}},
                      // ... which may cut through the host.
                      TParseCase{"x://Ordwell/BackUp", "", {}}, TParseCase{"", "", {}},
                      // Nothing is decoded and nothing trimmed.
                      TParseCase{
                          "client://Ordwell/ Get%20It ?a=%41&&b", " Get%20It ", {"a=%41", "", "b"}},
                      TParseCase{"client://Ordwell/X?a=1?b=2", "X", {"a=1?b=2"}}));

struct TSplitCase {
  const char* Text;
  std::vector<std::string> Entries;
};

class SplitParamsTest : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(SplitParamsTest, SplitsAtEveryAmpersand) {
  TKTParamList Params;
  // "stale" is added first and never expected, which shows SplitParams replaces the list's entries
  // instead of appending.
  Params.Add("stale");
  SplitParams(GetParam().Text, Params);
  EXPECT_EQ(Params.Entries(), GetParam().Entries);
}

// Empty text gives no entries, but every ampersand makes one: "a=1&" gives {"a=1", ""}. Spaces and
// tabs are kept as they stand.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitParamsTest,
    ::testing::Values(TSplitCase{"", {}}, TSplitCase{"a=1", {"a=1"}},
                      TSplitCase{"a=1&", {"a=1", ""}}, TSplitCase{"&", {"", ""}},
                      TSplitCase{"&a", {"", "a"}}, TSplitCase{"a&&b", {"a", "", "b"}},
                      TSplitCase{" a = 1 &\tb", {" a = 1 ", "\tb"}},
                      // Quoted pieces: quotes removed, doubled quotes stand for one, and text
                      // after the closing quote is an entry of its own.
                      TSplitCase{"\"a&b\"&c", {"a&b", "c"}},
                      TSplitCase{"\"say \"\"hi\"\"\"", {"say \"hi\""}},
                      TSplitCase{"\"x\"=1&y", {"x", "=1", "y"}},
                      // No closing quote: the piece is taken as it stands.
                      TSplitCase{"\"open&b", {"\"open", "b"}}, TSplitCase{"a=\"q\"", {"a=\"q\""}}));

TEST(ParamListTest, LookupRules) {
  TKTParamList Params;
  SplitParams("softwareid=7&SoftwareID=8&x=a=b&flag&empty=&=v&", Params);
  EXPECT_EQ(Params.Value("SoftwareID"), "7");  // case-insensitive, first wins
  // The name ends at the first "=", so "x=a=b" gives the value "a=b".
  EXPECT_EQ(Params.Value("X"), "a=b");
  EXPECT_TRUE(Params.Has("empty"));
  EXPECT_EQ(Params.Value("empty"), "");
  EXPECT_FALSE(Params.Has("flag"));  // no "=": never matches
  EXPECT_FALSE(Params.Has("missing"));
  EXPECT_EQ(Params.Value("missing"), "");
  EXPECT_TRUE(Params.Has(""));  // the entry "=v" has the empty name
  EXPECT_EQ(Params.Value(""), "v");
  // An empty value is no number, so the default is returned.
  EXPECT_EQ(Params.IntValue("empty", -1), -1);
  EXPECT_EQ(Params.IntValue("missing", 5), 5);
  // IntValue looks names up the same way as Value, case-insensitively with the first match
  // winning, so "softwareID" reads 7.
  EXPECT_EQ(Params.IntValue("softwareID", 0), 7);
}

// The chosen items' IDs: pieces that are no 32-bit number are left out, a real 0 is kept.
TEST(ParamToIDsTest, ReadsEachPiece) {
  // "1%2C2" shows an escaped comma separates like a plain one. 4294967297 is dropped as wider than
  // 32 bits, "$A" reads as hex 10, and a negative number is kept.
  const std::pair<const char*, std::vector<std::int32_t>> Cases[] = {
      {"1,2,3", {1, 2, 3}}, {"1%2C2", {1, 2}},     {"", {}},
      {"x,5,,0", {5, 0}},   {"4294967297,7", {7}}, {"$A,-3", {10, -3}},
  };
  for (const auto& [Text, IDs] : Cases) EXPECT_EQ(ParamToIDs(Text), IDs) << Text;
}

struct TIntCase {
  const char* Text;
  std::int32_t Expected;
};

class ParamToIntTest : public ::testing::TestWithParam<TIntCase> {};

TEST_P(ParamToIntTest, ReadsOrGivesDefault) {
  EXPECT_EQ(ParamToInt(GetParam().Text, -99), GetParam().Expected);
}

// Accepted are leading spaces, one sign, and the hex prefixes $, x and 0x. Trailing spaces are
// not. The range is exactly 32 bits: 2147483648 is one past the maximum and gives the default.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParamToIntTest,
    ::testing::Values(
        TIntCase{"0", 0}, TIntCase{"42", 42}, TIntCase{"007", 7}, TIntCase{"  12", 12},
        TIntCase{"+5", 5}, TIntCase{"-5", -5}, TIntCase{" -3", -3}, TIntCase{"$1F", 31},
        TIntCase{"x10", 16}, TIntCase{"X10", 16}, TIntCase{"0x1f", 31}, TIntCase{"0XFF", 255},
        TIntCase{"-$10", -16}, TIntCase{"2147483647", 2147483647},
        TIntCase{"-2147483648", -2147483647 - 1}, TIntCase{"$7FFFFFFF", 2147483647},
        // Every other text gives the default.
        TIntCase{"", -99}, TIntCase{"   ", -99}, TIntCase{"-", -99}, TIntCase{"$", -99},
        TIntCase{"0x", -99}, TIntCase{"12 ", -99}, TIntCase{"1a", -99}, TIntCase{"a1", -99},
        TIntCase{"1.5", -99}, TIntCase{"2147483648", -99}, TIntCase{"-2147483649", -99},
        TIntCase{"$80000000", -99}, TIntCase{"99999999999999999999", -99}, TIntCase{"--1", -99},
        TIntCase{"+-1", -99}, TIntCase{"0x-1", -99}, TIntCase{"%31", -99}, TIntCase{"$G", -99}));

struct TDecodeCase {
  const char* Value;
  std::string Expected;
};

class DecodeParamTest : public ::testing::TestWithParam<TDecodeCase> {};

TEST_P(DecodeParamTest, Decodes) {
  EXPECT_EQ(DecodeParam(GetParam().Value), GetParam().Expected);
}

// "+" becomes a space and "%%" one percent sign, while a cut-off escape at the end gives an empty
// result. Decoding is a single pass: "%%41" gives "%41", not "A".
INSTANTIATE_TEST_SUITE_P(
    Values, DecodeParamTest,
    ::testing::Values(
        TDecodeCase{"a%2Bb+c", "a+b c"}, TDecodeCase{"100%%", "100%"}, TDecodeCase{"abc%", ""},
        TDecodeCase{"abc%4", ""}, TDecodeCase{"%E4%B8%AD", "\xE4\xB8\xAD"},
        TDecodeCase{"%e4%b8%ad", "\xE4\xB8\xAD"}, TDecodeCase{"", ""}, TDecodeCase{"%%41", "%41"},
        // Ill-formed UTF-8 becomes U+FFFD, one per ill-formed sequence.
        TDecodeCase{"a%FFb",
                    "a\xEF\xBF\xBD"
                    "b"},
        TDecodeCase{"%E4%B8", "\xEF\xBF\xBD"}, TDecodeCase{"%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        TDecodeCase{"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        TDecodeCase{"caf\xC3\xA9", "caf\xC3\xA9"}));

TEST(PercentDecodeTest, KeepsRawBytes) {
  // Raw bytes, NUL and 0xFF included, come back without UTF-8 repair. The expected string is built
  // with length 3 so that it keeps the NUL.
  EXPECT_EQ(PercentDecodeBytes("%FF%00x"), std::string("\xFF\0x", 3));
}

// A non-hex escape throws runtime_error, and the message carries the offending escape, "%xy" here.
TEST(PercentDecodeTest, NonHexEscapeRaisesConversionError) {
  for (const char* Value : {"%G1", "%1G", "ab%zz", "%+1"}) {
    EXPECT_THROW(DecodeParam(Value), std::runtime_error) << Value;
  }
  try {
    DecodeParam("ok%xyz");
    FAIL();
  } catch (const std::runtime_error& Error) {
    EXPECT_NE(std::string(Error.what()).find("%xy"), std::string::npos) << Error.what();
  }
}

TEST(ReadPostParamsTest, AbsentOrEmptyPostData) {
  TKTParamList Params;
  // Null post data and an empty element list both return false and leave the list empty.
  EXPECT_FALSE(ReadPostParams(nullptr, Params));
  EXPECT_TRUE(Params.Entries().empty());
  EXPECT_FALSE(ReadPostParams(MakeFakePostData({}), Params));
  EXPECT_TRUE(Params.Entries().empty());
}

TEST(ReadPostParamsTest, FirstElementUpToZeroByte) {
  TKTParamList Params;
  // Only the first element is read, and only up to its zero byte, so "&c=3" and "d=4" are ignored.
  // The slash in "x/y" stays a slash here, unlike in ParseCommandUrl.
  ASSERT_TRUE(
      ReadPostParams(MakeFakePostData({std::string("a=1&b=x/y\0&c=3", 15), "d=4"}), Params));
  EXPECT_EQ(Params.Entries(), (std::vector<std::string>{"a=1", "b=x/y"}));
  // One empty element still counts as post data: the call returns true and clears the earlier
  // entries.
  ASSERT_TRUE(ReadPostParams(MakeFakePostData({""}), Params));
  EXPECT_TRUE(Params.Entries().empty());
}

}  // namespace
