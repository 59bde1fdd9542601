// The component and its handler with a recording engine: registration, the answers to
// native-function calls, and the lifetime rules around them.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "DemoClasses.h"
#include "script/JsExtended.h"
#include "support/FakeEngine.h"

namespace {

// Its underlying type is one byte, so an argument of 256 cannot be converted to it.
enum class TShade : std::uint8_t { Light, Medium, Dark };

class TCalc {
 public:
  // Destroyed points to a counter, which lets tests see exactly when the component deletes the
  // bound object.
  explicit TCalc(int* Destroyed = nullptr) : FDestroyed(Destroyed) {}
  ~TCalc() {
    if (FDestroyed) ++*FDestroyed;
  }
  int Add(int A, int B) { return A + B; }
  int Value() { return 42; }
  int Ping() { return ++FPings; }
  bool IsPositive(int A) const { return A > 0; }
  TShade Shade() const { return TShade::Dark; }
  // 2^32 + 1 = 4294967297; the handler returns its low 32 bits, 1.
  std::int64_t Big() const { return (std::int64_t{1} << 32) + 1; }
  void Nothing() { ++FPings; }
  // Returns a class pointer, a kind for which the handler leaves the result slot empty.
  TCalc* Self() { return this; }
  double Half(double A) const { return A / 2; }
  std::string Echo(const std::string& Text) const { return Text + "!"; }
  std::u16string Upper(std::u16string Text) const {
    for (char16_t& C : Text)
      if (C >= u'a' && C <= u'z') C = static_cast<char16_t>(C - 32);
    return Text;
  }
  int Byte(std::uint8_t A) const { return A; }
  int Letter(char C) const { return static_cast<unsigned char>(C); }
  std::size_t Short(TKShortString S) const { return S.Text.size(); }
  int Choose(TShade S) const { return static_cast<int>(S); }
  // Pick and Loose each come in two overloads, registered in opposite orders in CalcInfo, so the
  // tests can show which one is chosen.
  int Pick(int A) { return A; }
  int Pick() { return -1; }
  int Loose() { return 100; }
  int Loose(int A) { return A; }
  int Fail() { throw std::runtime_error("Calculator failed"); }

  int FPings = 0;
  // 5 * 2^32 + 9; reading it through the handler gives the low 32 bits, 9.
  std::int64_t FWide = (std::int64_t{5} << 32) + 9;
  std::u16string FName = u"Calc\u00e9";
  TCalc* FNext = nullptr;
  double FRatio = 0.25;

 private:
  int* FDestroyed;
};

// Registration order matters: the first overload registered under a name is the one used. The
// property Value shares its name with the method Value, and the method takes precedence.
const TKTypeInfoOf<TCalc>& CalcInfo() {
  static const auto Info = TKTypeInfoBuilder<TCalc>("TCalc")
                               .Method("Add", &TCalc::Add)
                               .Method("Value", &TCalc::Value)
                               .Method("Ping", &TCalc::Ping)
                               .Method("IsPositive", &TCalc::IsPositive)
                               .Method("Shade", &TCalc::Shade)
                               .Method("Big", &TCalc::Big)
                               .Method("Nothing", &TCalc::Nothing)
                               .Method("Self", &TCalc::Self)
                               .Method("Half", &TCalc::Half)
                               .Method("Echo", &TCalc::Echo)
                               .Method("Upper", &TCalc::Upper)
                               .Method("Byte", &TCalc::Byte)
                               .Method("Letter", &TCalc::Letter)
                               .Method("Short", &TCalc::Short)
                               .Method("Choose", &TCalc::Choose)
                               .Method("Pick", static_cast<int (TCalc::*)(int)>(&TCalc::Pick))
                               .Method("Pick", static_cast<int (TCalc::*)()>(&TCalc::Pick))
                               .Method("Loose", static_cast<int (TCalc::*)()>(&TCalc::Loose))
                               .Method("Loose", static_cast<int (TCalc::*)(int)>(&TCalc::Loose))
                               .Method("Fail", &TCalc::Fail)
                               .Field("FPings", &TCalc::FPings)
                               .Field("FWide", &TCalc::FWide)
                               .Field("FNext", &TCalc::FNext)
                               .Field("FRatio", &TCalc::FRatio)
                               .Property("Value", &TCalc::FPings)
                               .Property("Name", &TCalc::FName)
                               .Build();
  return Info;
}

// One call's outcome as page script would see it.
struct TCall {
  // False when the call was refused; the exception text then explains why.
  bool Handled;
  // Starts null, so a test can tell whether the handler set it.
  std::shared_ptr<ICefv8Value> Result;
  std::string Exception;
};

class JsHandle : public ::testing::Test {
 protected:
  // Binding the object registers exactly one extension. Its handler is kept so tests can call it
  // directly, without page script.
  void SetUp() override {
    FEngine = &InstallFakeEngine();
    FComponent = std::make_unique<TKCJsExtended>();
    FComponent->SetProcessObject(std::make_unique<TCalc>(&FDestroyed), CalcInfo());
    ASSERT_EQ(FEngine->Extensions.size(), 1u);
    FHandler = FEngine->Extensions[0].Handler;
  }
  void TearDown() override { CefShutdown(); }

  // Reaches the bound object through the component's owning holder.
  TCalc& Calc() { return *FComponent->ProcessObject().Get<TCalc>(); }

  // Passes a null object and starts with an empty result, so what the handler writes is seen as it
  // is.
  TCall Call(const std::string& Name, const TCefv8ValueArray& Arguments = {}) {
    TCall Outcome{false, nullptr, ""};
    Outcome.Handled =
        FHandler->Execute(Name, nullptr, Arguments, Outcome.Result, Outcome.Exception);
    return Outcome;
  }

  static std::shared_ptr<ICefv8Value> Int(int V) { return ICefv8Value::CreateInt(V); }
  static std::shared_ptr<ICefv8Value> Str(std::string S) {
    return ICefv8Value::CreateString(std::move(S));
  }

  TFakeEngine* FEngine = nullptr;
  std::unique_ptr<TKCJsExtended> FComponent;
  std::shared_ptr<ICefv8Handler> FHandler;
  int FDestroyed = 0;
};

void ExpectInt(const TCall& Outcome, int Expected) {
  // The exception text is printed as context if the call was not handled.
  EXPECT_TRUE(Outcome.Handled) << Outcome.Exception;
  ASSERT_TRUE(Outcome.Result);
  EXPECT_EQ(Outcome.Result->GetKind(), ICefv8Value::TKind::Int);
  EXPECT_EQ(Outcome.Result->GetIntValue(), Expected);
}

// A refusal means no handled flag, the given exception text and no result.
void ExpectRefused(const TCall& Outcome, const std::string& Exception) {
  EXPECT_FALSE(Outcome.Handled);
  EXPECT_EQ(Outcome.Exception, Exception);
  EXPECT_FALSE(Outcome.Result);
}

TEST_F(JsHandle, RegistersTheExtensionWithTheComponentsHandler) {
  EXPECT_EQ(FEngine->Extensions[0].Name, "TCalc");
  EXPECT_EQ(FComponent->ATypeInfo(), &CalcInfo());
  // The extension source begins by declaring a TCalc object in script, created only when one does
  // not exist yet.
  EXPECT_EQ(FEngine->Extensions[0].Code.rfind("var TCalc; if(!TCalc) TCalc={};", 0), 0u);
}

TEST_F(JsHandle, NamesMatchWithoutAsciiCaseAndMethodsComeFirst) {
  ExpectInt(Call("add", {Int(1), Int(2)}), 3);
  ExpectInt(Call("ADD", {Int(-7), Int(2)}), -5);
  ExpectInt(Call("Value"), 42);  // method Value, not the property Value (FPings = 0)
}

TEST_F(JsHandle, ArgumentCountRules) {
  ExpectInt(Call("Ping", {Int(1), Int(2), Int(3)}), 1);  // extra arguments ignored
  ExpectRefused(Call("Add", {Int(1)}), "Error Parameters");
  ExpectRefused(Call("Add", {Int(1), Int(2), Int(3)}), "Error Parameters");
  ExpectRefused(Call("IsPositive"), "Error Parameters");
  // Only the first Ping ran; the refused calls never reached a method.
  EXPECT_EQ(Calc().FPings, 1);
}

TEST_F(JsHandle, UnknownNameHasNoMember) {
  ExpectRefused(Call("Subtract", {Int(1), Int(2)}), "Have no member");
  // Case is ignored but whitespace is not, so the trailing space leaves no match.
  ExpectRefused(Call("adD "), "Have no member");
}

TEST_F(JsHandle, ResultConversions) {
  ExpectInt(Call("IsPositive", {Int(5)}), 1);
  ExpectInt(Call("IsPositive", {Int(-5)}), 0);
  // Dark is the third enumerator, so its ordinal is 2.
  ExpectInt(Call("Shade"), 2);
  ExpectInt(Call("Big"), 1);
  const TCall Half = Call("Half", {ICefv8Value::CreateDouble(5.0)});
  ASSERT_TRUE(Half.Result);
  EXPECT_EQ(Half.Result->GetKind(), ICefv8Value::TKind::Double);
  EXPECT_DOUBLE_EQ(Half.Result->GetDoubleValue(), 2.5);
  const TCall Echo = Call("Echo", {Str("h\u00e9")});
  ASSERT_TRUE(Echo.Result);
  EXPECT_EQ(Echo.Result->GetStringValue(), "h\u00e9!");
  // Only ASCII letters are raised, so é comes back unchanged after the trip through UTF-16.
  const TCall Upper = Call("Upper", {Str("abc\u00e9")});
  ASSERT_TRUE(Upper.Result);
  EXPECT_EQ(Upper.Result->GetStringValue(), "ABC\u00e9");
  ExpectInt(Call("Choose", {Int(1)}), 1);
}

TEST_F(JsHandle, VoidAndObjectResultsLeaveTheSlotEmpty) {
  for (const char* Name : {"Nothing", "Self"}) {
    // Result is preset to 99, so the test can check that void and class-pointer results clear it.
    TCall Outcome{false, Int(99), ""};
    Outcome.Handled = FHandler->Execute(Name, nullptr, {}, Outcome.Result, Outcome.Exception);
    EXPECT_TRUE(Outcome.Handled) << Name;
    EXPECT_FALSE(Outcome.Result) << Name;
  }
  // Only Nothing increments FPings; Self does not.
  EXPECT_EQ(Calc().FPings, 1);
}

TEST_F(JsHandle, FirstOverloadInListOrderWins) {
  // Pick(int) comes first: called without arguments it is refused although Pick() fits.
  ExpectRefused(Call("Pick"), "Error Parameters");
  ExpectInt(Call("Pick", {Int(4)}), 4);
  // Loose() comes first: it runs whatever the arguments.
  ExpectInt(Call("Loose", {Int(4)}), 100);
}

TEST_F(JsHandle, ArgumentsThatDoNotFitAreRefusedBeforeTheCall) {
  // One byte accepts 0 to 255; both 256 and -1 fall outside and are refused.
  ExpectInt(Call("Byte", {Int(255)}), 255);
  ExpectRefused(Call("Byte", {Int(256)}), "Error Parameters");
  ExpectRefused(Call("Byte", {Int(-1)}), "Error Parameters");
  // A char takes exactly one Latin-1 character: U+00FF fits, while an empty string, two characters
  // and U+0100 are refused.
  ExpectInt(Call("Letter", {Str("\u00ff")}), 0xFF);
  ExpectRefused(Call("Letter", {Str("ab")}), "Error Parameters");
  ExpectRefused(Call("Letter", {Str("")}), "Error Parameters");
  ExpectRefused(Call("Letter", {Str("\u0100")}), "Error Parameters");
  // A short string holds at most 255 characters.
  ExpectInt(Call("Short", {Str(std::string(255, 'x'))}), 255);
  ExpectRefused(Call("Short", {Str(std::string(256, 'x'))}), "Error Parameters");
  ExpectRefused(Call("Choose", {Int(256)}), "Error Parameters");  // beyond the underlying byte
}

TEST_F(JsHandle, ErrorOfTheInvokedMethodBecomesTheExceptionText) {
  ExpectRefused(Call("Fail"), "Calculator failed");
}

TEST_F(JsHandle, PropertyAndFieldReads) {
  // Reached only under names that no method bears.
  ExpectInt(Call("fwide"), 9);  // low 32 bits
  const TCall Name = Call("Name");
  ASSERT_TRUE(Name.Result);
  EXPECT_EQ(Name.Result->GetStringValue(), "Calc\u00e9");
  // A double field comes back as a double value.
  const TCall Ratio = Call("FRatio");
  ASSERT_TRUE(Ratio.Result);
  EXPECT_DOUBLE_EQ(Ratio.Result->GetDoubleValue(), 0.25);
  // A class member leaves the slot as it was.
  TCall Next{false, Int(99), ""};
  Next.Handled = FHandler->Execute("FNext", nullptr, {}, Next.Result, Next.Exception);
  EXPECT_TRUE(Next.Handled);
  ASSERT_TRUE(Next.Result);
  EXPECT_EQ(Next.Result->GetIntValue(), 99);
}

// Rebinding deletes the old TCalc at once and registers a second extension with the same handler.
// That handler then resolves names against TDemo's members.
TEST_F(JsHandle, RebindingFreesTheEarlierObjectAndCallsReachTheNewOne) {
  FComponent->SetProcessObject(std::make_unique<TDemo>(), TDemoTypeInfo());
  EXPECT_EQ(FDestroyed, 1);
  ASSERT_EQ(FEngine->Extensions.size(), 2u);
  EXPECT_EQ(FEngine->Extensions[1].Handler, FHandler);  // one handler per component
  // The handler registered for TCalc now answers from TDemo's members.
  ExpectRefused(Call("Ping"), "Have no member");
  const TCall Title = Call("title");
  ASSERT_TRUE(Title.Result);
  EXPECT_EQ(Title.Result->GetStringValue(), "Hello");
}

// The test still holds the handler through its shared_ptr. After the component is gone, the
// handler finds no member instead of calling the deleted object.
TEST_F(JsHandle, CallAfterTheComponentIsGoneHasNoMember) {
  FComponent.reset();
  EXPECT_EQ(FDestroyed, 1);
  ExpectRefused(Call("Add", {Int(1), Int(2)}), "Have no member");
}

// The engine refuses the extension, so SetProcessObject throws. The object and its type info stay
// bound all the same.
TEST(JsExtended, RefusedRegistrationRaisesAndKeepsTheObjectBound) {
  TFakeEngine& Engine = InstallFakeEngine();
  Engine.AcceptExtensions = false;
  TKCJsExtended Component;
  try {
    Component.SetProcessObject(std::make_unique<TDemo>(), TDemoTypeInfo());
    ADD_FAILURE() << "no error raised";
  } catch (const std::runtime_error& Error) {
    EXPECT_STREQ(Error.what(), "Register JavaScript Extension Error");
  }
  EXPECT_TRUE(Component.ProcessObject().Get<TDemo>());
  EXPECT_EQ(Component.ATypeInfo(), &TDemoTypeInfo());
  CefShutdown();
}

TEST(JsExtended, FreshComponentHasNothingBound) {
  TKCJsExtended Component;
  EXPECT_FALSE(Component.ProcessObject());
  EXPECT_EQ(Component.ATypeInfo(), nullptr);
  EXPECT_EQ(Component.Chromium(), nullptr);
}

// Stands in for the browser component: records the script it is given.
class TRecordingScriptHost : public ICefScriptHost {
 public:
  // Stores each call's code, URL and start line in call order.
  void ExecuteJavaScript(const std::string& Code, const std::string& ScriptUrl,
                         int StartLine) override {
    Runs.emplace_back(Code, ScriptUrl, StartLine);
  }
  std::vector<std::tuple<std::string, std::string, int>> Runs;
};

TEST(JsExtended, ExecuteJavaScriptWithoutBrowserRaises) {
  TKCJsExtended Component;
  // Both overloads check for a browser before doing anything.
  for (int Overload = 0; Overload < 2; ++Overload) {
    try {
      if (Overload == 0)
        Component.ExecuteJavaScript("1+1");
      else
        Component.ExecuteJavaScript("1+1", "page.js", 3);
      ADD_FAILURE() << "no error raised";
    } catch (const std::runtime_error& Error) {
      EXPECT_STREQ(Error.what(),
                   "Chromium could not be nil, please first set the Chromium property");
    }
  }
  // Unset again after a browser was set: raises as well, and the browser sees nothing.
  TRecordingScriptHost Browser;
  Component.SetChromium(&Browser);
  // Clearing the browser restores the state where ExecuteJavaScript throws.
  Component.SetChromium(nullptr);
  EXPECT_THROW(Component.ExecuteJavaScript("1+1"), std::runtime_error);
  EXPECT_TRUE(Browser.Runs.empty());
}

TEST(JsExtended, ExecuteJavaScriptPassesTheScriptToTheBrowser) {
  TKCJsExtended Component;
  TRecordingScriptHost Browser;
  Component.SetChromium(&Browser);
  EXPECT_EQ(Component.Chromium(), &Browser);
  Component.ExecuteJavaScript("a()", "x.js", 7);
  Component.ExecuteJavaScript("b()");
  ASSERT_EQ(Browser.Runs.size(), 2u);
  EXPECT_EQ(Browser.Runs[0], std::make_tuple(std::string("a()"), std::string("x.js"), 7));
  EXPECT_EQ(Browser.Runs[1], std::make_tuple(std::string("b()"), std::string(""), 0));
}

}  // namespace
