/*
 * Checks the text functions behind page-script extensions without a browser. The first is the
 * translation of an extension's source, where a native function declaration outside strings,
 * comments and longer words becomes a function that forwards its name and arguments to
 * __OrdwellNativeCall. The others are the tagged text form of script values and its round trip,
 * the parse of a call request URL, and the answer text sent back to the page.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/webkit/ExtensionScript.h"

namespace {

// The text after the shared call helper: what the extension's own code became.
std::string Translated(const std::string& Code) {
  std::string Full = TranslateExtensionCode("TDemo", Code);
  std::string Helper = TranslateExtensionCode("TDemo", "");
  // The translation of empty code is taken as the shared prefix, so cutting its length off leaves
  // only what the extension's own code became.
  return Full.substr(Helper.size());
}

TEST(ExtensionScriptTest, NativeDeclarationsBecomeForwardingFunctions) {
  struct TCase {
    std::string Code, Expected;
  } Cases[] = {
      {"var TDemo; if(!TDemo) TDemo={};", "var TDemo; if(!TDemo) TDemo={};"},
      {"\n\r native function Add( A, B);",
       "\n\r function Add( A, B){return __OrdwellNativeCall(\"TDemo\",\"Add\",arguments);}"},
      {"native function Ping();",
       "function Ping(){return __OrdwellNativeCall(\"TDemo\",\"Ping\",arguments);}"},
      // Inside literals and comments, and as part of a longer word, nothing changes.
      {"\n\r Title=\"native function X();\";", "\n\r Title=\"native function X();\";"},
      {"// native function X();\n", "// native function X();\n"},
      {"/* native function X(); */", "/* native function X(); */"},
      {"supernative function X();", "supernative function X();"},
      {"s='a\\'native function X();';", "s='a\\'native function X();';"},
  };
  // Streaming the input makes a failing case identifiable among the list.
  for (const auto& Case : Cases) EXPECT_EQ(Translated(Case.Code), Case.Expected) << Case.Code;
}

TEST(ExtensionScriptTest, ExtensionNameIsQuotedInTheCall) {
  std::string Text = TranslateExtensionCode("A\"B", "native function F();");
  // The quote in the name is escaped as \" so it cannot end the script's string literal early.
  EXPECT_NE(Text.find("__OrdwellNativeCall(\"A\\\"B\",\"F\",arguments)"), std::string::npos);
}

TEST(ExtensionScriptTest, ValuesRoundTripThroughTheirText) {
  const std::shared_ptr<ICefv8Value> Values[] = {
      ICefv8Value::CreateInt(-2147483647 - 1),
      ICefv8Value::CreateInt(3),
      ICefv8Value::CreateDouble(2.5),
      ICefv8Value::CreateDouble(0.1),
      ICefv8Value::CreateBool(true),
      ICefv8Value::CreateString("a&b=c\n\"ü\""),
      ICefv8Value::CreateNull(),
      ICefv8Value::CreateUndefined(),
  };
  for (const auto& Value : Values) {
    auto Back = DecodeScriptValue(EncodeScriptValue(Value));
    EXPECT_EQ(Back->GetKind(), Value->GetKind());
    // Every getter is compared for every kind, so the copy must agree with the original even on
    // getters of another kind.
    EXPECT_EQ(Back->GetIntValue(), Value->GetIntValue());
    EXPECT_EQ(Back->GetDoubleValue(), Value->GetDoubleValue());
    EXPECT_EQ(Back->GetStringValue(), Value->GetStringValue());
  }
  // A null value encodes like undefined.
  EXPECT_EQ(EncodeScriptValue(nullptr), "u");
  EXPECT_EQ(EncodeScriptValue(ICefv8Value::CreateDouble(2.5)), "d2.5");
  // Non-finite doubles use the script spellings; NaN is checked with isnan because NaN never
  // equals itself.
  EXPECT_EQ(EncodeScriptValue(ICefv8Value::CreateDouble(INFINITY)), "dInfinity");
  EXPECT_TRUE(std::isnan(DecodeScriptValue("dNaN")->GetDoubleValue()));
  // Malformed numbers are undefined, not a wrong number.
  EXPECT_EQ(DecodeScriptValue("i12x")->GetKind(), ICefv8Value::TKind::Undefined);
  EXPECT_EQ(DecodeScriptValue("")->GetKind(), ICefv8Value::TKind::Undefined);
}

TEST(ExtensionScriptTest, ParsesACallFromTheRequestUrl) {
  TExtensionCall Call;
  // Each a parameter is one argument in order, in its tagged form and percent-escaped:
  // %C3%BC%26%3D yields ü, & and =, which unescaped would split the query.
  ASSERT_TRUE(ParseExtensionCall(
      "ordwell-ext://call/?e=TDemo&n=Add&a=i1&a=s%C3%BC%26%3D&a=d2.5&r=7", Call));
  EXPECT_EQ(Call.Extension, "TDemo");
  EXPECT_EQ(Call.Function, "Add");
  ASSERT_EQ(Call.Arguments.size(), 3u);
  EXPECT_EQ(Call.Arguments[0]->GetIntValue(), 1);
  EXPECT_EQ(Call.Arguments[1]->GetStringValue(), "\xC3\xBC&=");
  EXPECT_EQ(Call.Arguments[2]->GetDoubleValue(), 2.5);

  EXPECT_TRUE(ParseExtensionCall("ordwell-ext://call/?e=X&n=F", Call));
  EXPECT_TRUE(Call.Arguments.empty());
  // A call without n is refused, and so is any other scheme.
  EXPECT_FALSE(ParseExtensionCall("ordwell-ext://call/?e=X", Call));
  EXPECT_FALSE(ParseExtensionCall("client://Ordwell/?e=X&n=F", Call));
}

TEST(ExtensionScriptTest, AnswerCarriesValueOrExceptionText) {
  // The answer is "1" plus the encoded value on success, with the exception text dropped, or "0"
  // plus the exception text on failure.
  EXPECT_EQ(ExtensionCallAnswer(true, ICefv8Value::CreateInt(3), ""), "1i3");
  EXPECT_EQ(ExtensionCallAnswer(true, nullptr, "ignored"), "1u");
  EXPECT_EQ(ExtensionCallAnswer(false, nullptr, "Error Parameters"), "0Error Parameters");
}

}  // namespace
