// The component in a real window with the WebKitGTK engine: page script calls the bound
// object's methods, reads the values written into the extension, and sees refused calls
// as exceptions. Run under xvfb-run.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "DemoClasses.h"
#include "engine/SchemeRegistration.h"
#include "engine/webkit/Chromium.h"
#include "script/JsExtended.h"

namespace {

using TClock = std::chrono::steady_clock;

// Every request gets the same small page, which logs once it has run.
class TPageHandler : public TCefSchemeHandlerOwn {
 public:
  using TCefSchemeHandlerOwn::TCefSchemeHandlerOwn;
  // Always accepts the request and reports the full body length up front, before any ReadResponse
  // call.
  bool ProcessRequest(const ICefRequest&, std::string& MimeType,
                      std::int32_t& ResponseLength) override {
    MimeType = "text/html";
    ResponseLength = static_cast<std::int32_t>(FBody.size());
    return true;
  }
  // Copies the smaller of BytesToRead and the bytes still unread, so successive reads continue
  // from FPos. For a 150-byte body, reads of 100 return 100, then 50, then 0 once the body is used
  // up.
  bool ReadResponse(void* DataOut, std::int32_t BytesToRead, std::int32_t& BytesRead) override {
    const std::size_t Count =
        std::min<std::size_t>(static_cast<std::size_t>(BytesToRead), FBody.size() - FPos);
    std::memcpy(DataOut, FBody.data() + FPos, Count);
    FPos += Count;
    BytesRead = static_cast<std::int32_t>(Count);
    return true;
  }

 private:
  // The console.log('loaded') in this page is the message LoadPage waits for.
  const std::string FBody =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Bridge</title></head>"
      "<body><script>console.log('loaded')</script></body></html>";
  // Read position within FBody, carried across ReadResponse calls on this handler.
  std::size_t FPos = 0;
};

// Text that must survive the trip into a script string literal and back.
class TTricky {
 public:
  bool Matches(const std::string& Text) const { return Text == FText; }
  int Fail() { throw std::runtime_error("Tricky failed"); }
  // Holds a quote, a backslash, CR, LF, tab, a control byte, U+2028, U+2029 and non-ASCII
  // characters. Each of these has to be escaped for the text to be a valid script string literal.
  std::string FText = "say \"hi\" \\ back\nslash\r\t\x01 \u2028 \u2029 \u00e9\u20ac";
};

// The function-local static builds the info once and hands out the same object on every call, so
// the component can keep its address.
const TKTypeInfoOf<TTricky>& TrickyInfo() {
  static const auto Info = TKTypeInfoBuilder<TTricky>("TTricky")
                               .Method("Matches", &TTricky::Matches)
                               .Method("Fail", &TTricky::Fail)
                               .Field("FText", &TTricky::FText)
                               .Build();
  return Info;
}

class ScriptBridgeGui : public ::testing::Test {
 protected:
  // Registers the page handler for the client scheme once for the whole suite; the URL in LoadPage
  // depends on this registration.
  static void SetUpTestSuite() {
    ASSERT_TRUE(RegisterSchemeClass<TPageHandler>("client", "Ordwell", false, false));
  }

  // Both components are given the same browser. The console callback stores every message, and the
  // RunUntil predicates read them from FConsole.
  void SetUp() override {
    FWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(FWindow), 640, 480);
    FBrowser = std::make_unique<TChromium>();
    FBrowser->OnConsoleMessage = [this](const std::string& Message, const std::string&, int) {
      FConsole.push_back(Message);
      return RV_CONTINUE;
    };
    gtk_container_add(GTK_CONTAINER(FWindow), FBrowser->Widget());
    gtk_widget_show_all(FWindow);
    FDemo.SetChromium(FBrowser.get());
    FTricky.SetChromium(FBrowser.get());
  }
  void TearDown() override {
    FBrowser.reset();
    gtk_widget_destroy(FWindow);
  }

  // Pumps the default GLib main context until Done holds or 15 seconds pass. The 20 ms timeout
  // source wakes the blocking iteration, so Done and the deadline are checked again regularly. It
  // returns Done's final value, so a timeout gives false.
  static bool RunUntil(const std::function<bool()>& Done) {
    const auto Deadline = TClock::now() + std::chrono::seconds(15);
    const guint Tick = g_timeout_add(
        20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!Done() && TClock::now() < Deadline) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(Tick);
    return Done();
  }

  // Succeeds once any stored console message equals "loaded". FConsole is never cleared, so an
  // earlier "loaded" in the same test would also count.
  bool LoadPage() {
    FBrowser->Load("client://Ordwell/Bridge");
    return RunUntil([&] {
      for (const auto& Message : FConsole)
        if (Message == "loaded") return true;
      return false;
    });
  }

  // Runs Expression in the page through the component and answers what it logs.
  std::string Evaluate(const std::string& Expression) {
    // FSerial makes each tag unique (the first call uses "eval1:"), so an answer is matched to its
    // own expression even though older messages stay in FConsole.
    const std::string Tag = "eval" + std::to_string(++FSerial) + ":";
    // The expression is pasted into the source as it is and wrapped in a function with try/catch.
    // A thrown error is therefore logged as "threw " plus its message instead of producing no log
    // at all.
    FDemo.ExecuteJavaScript("console.log('" + Tag + "' + (function(){ try { return " + Expression +
                            "; } catch (e) { return 'threw ' + e.message; } })())");
    // Returned unchanged when no tagged message arrives before RunUntil's deadline.
    std::string Result = "<no answer>";
    RunUntil([&] {
      for (const auto& Message : FConsole)
        if (Message.rfind(Tag, 0) == 0) {
          Result = Message.substr(Tag.size());
          return true;
        }
      return false;
    });
    return Result;
  }

  GtkWidget* FWindow = nullptr;
  std::unique_ptr<TChromium> FBrowser;
  std::vector<std::string> FConsole;
  TKCJsExtended FDemo;
  TKCJsExtended FTricky;
  int FSerial = 0;
};

TEST_F(ScriptBridgeGui, PageScriptCallsTheBoundObject) {
  FDemo.SetProcessObject(std::make_unique<TDemo>(), TDemoTypeInfo());
  ASSERT_TRUE(LoadPage());
  EXPECT_EQ(Evaluate("Add(1, 2)"), "3");
  EXPECT_EQ(Evaluate("Title"), "Hello");
  EXPECT_EQ(Evaluate("FCount + Count"), "6");
  EXPECT_EQ(Evaluate("typeof TDemo"), "object");
  EXPECT_EQ(Evaluate("Add(1)"), "threw Error Parameters");
  EXPECT_EQ(Evaluate("Add(1, 2, 3)"), "threw Error Parameters");
  // A void method leaves the result empty, so script sees undefined.
  EXPECT_EQ(Evaluate("Clear(7)"), "undefined");
  // The variables keep their values from the registration.
  EXPECT_EQ(Evaluate("FCount"), "3");
  // Script reads the value 3 from the registration, while the native object's field is 0: the two
  // values are separate.
  EXPECT_EQ(FDemo.ProcessObject().Get<TDemo>()->FCount, 0);
}

TEST_F(ScriptBridgeGui, TextValuesRoundTripAndMethodErrorsBecomeExceptions) {
  FTricky.SetProcessObject(std::make_unique<TTricky>(), TrickyInfo());
  ASSERT_TRUE(LoadPage());
  // A bool result arrives as its ordinal, so a match logs 1. FText went into the page as a literal
  // and came back as an argument, so an exact match shows that every character survived the trip.
  EXPECT_EQ(Evaluate("Matches(FText)"), "1");
  EXPECT_EQ(Evaluate("Matches(FText + 'x')"), "0");
  // The message of the C++ exception becomes the message of the script exception.
  EXPECT_EQ(Evaluate("Fail()"), "threw Tricky failed");
}

}  // namespace
