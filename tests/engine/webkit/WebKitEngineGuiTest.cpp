#include <gdk/gdk.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/SchemeRegistration.h"
#include "engine/webkit/Chromium.h"
#include "engine/webkit/WebKitEngine.h"

namespace {

using TClock = std::chrono::steady_clock;

// What the test handlers saw, shared by the whole test program (main thread only).
struct TSeen {
  std::vector<std::string> Urls;
  std::string LastMethod;
  std::size_t LastElementCount = 0;
  std::string LastBody;
  TClock::time_point LastByteRead;
  TClock::time_point BigRequested;  // when the Big command's handler got its request
};
TSeen Seen;

std::string Param(const std::string& Url, const std::string& Name) {
  auto At = Url.find(Name + "=");
  if (At == std::string::npos) return {};
  auto End = Url.find('&', At);
  return Url.substr(At + Name.size() + 1,
                    End == std::string::npos ? End : End - At - Name.size() - 1);
}

std::string Page(const std::string& Title, const std::string& Body = "") {
  return "<!DOCTYPE html><html><head><title>" + Title + "</title></head><body>" + Body +
         "<script>console.log('loaded:' + document.title)</script></body></html>";
}

std::size_t BigPageSize = 0;
int ImageRequests = 0;

// Steps run by the Modal command while its request is open (main thread only).
std::function<void()> ModalAction;

// A handler that serves FBody through ReadResponse and counts its live instances.
class TTestBodyHandler : public TCefSchemeHandlerOwn {
 public:
  explicit TTestBodyHandler(bool SyncMainThread) : TCefSchemeHandlerOwn(SyncMainThread) { ++Live; }
  ~TTestBodyHandler() override { --Live; }
  bool ReadResponse(void* DataOut, std::int32_t BytesToRead, std::int32_t& BytesRead) override {
    auto Count = std::min<std::size_t>(static_cast<std::size_t>(BytesToRead), FBody.size() - FPos);
    std::memcpy(DataOut, FBody.data() + FPos, Count);
    FPos += Count;
    BytesRead = static_cast<std::int32_t>(Count);
    if (FTimed && FPos == FBody.size()) Seen.LastByteRead = TClock::now();
    return true;
  }
  static inline int Live = 0;

 protected:
  std::string FBody;
  bool FTimed = false;  // records when its last byte was read

 private:
  std::size_t FPos = 0;
};

// Answers client://Ordwell/<Command>?...: Page, NoBody, NotHandled, Raise, Post, Big, Text, Modal.
class TTestCommandHandler : public TTestBodyHandler {
 public:
  using TTestBodyHandler::TTestBodyHandler;
  bool ProcessRequest(const ICefRequest& Request, std::string& MimeType,
                      std::int32_t& ResponseLength) override {
    std::string Url = Request.GetUrl();
    Seen.Urls.push_back(Url);
    std::string Command = Url.substr(std::strlen("client://Ordwell/"));
    Command = Command.substr(0, Command.find('?'));
    if (Command == "NotHandled") return false;
    if (Command == "NoBody") return true;
    if (Command == "Modal") {
      if (ModalAction) ModalAction();
      return true;
    }
    if (Command == "Raise") throw std::runtime_error("Boom: the command failed");
    if (Command == "Page") {
      // A page with non-ASCII text: it shows right only when declared UTF-8.
      FBody = Page(Param(Url, "title"),
                   "Gr\xC3\xBC\xC3\x9F"
                   "e");
    } else if (Command == "Post") {
      Seen.LastMethod = Request.GetMethod();
      auto Data = Request.GetPostData();
      Seen.LastElementCount = Data ? Data->GetElementCount() : 0;
      Seen.LastBody.clear();
      if (Data && Data->GetElementCount() > 0) {
        auto Element = Data->GetElement(0);
        Seen.LastBody.resize(Element->GetBytesCount());
        Element->GetBytes(Seen.LastBody.size(), Seen.LastBody.data());
      }
      FBody = Page("Posted");
    } else if (Command == "Big") {
      std::string Entries;
      for (int I = 0; I < 1000; ++I)
        Entries +=
            "<div class=\"entry\"><img src=\"files://Res/res/need.png\"><a href=\"client://"
            "Ordwell/EditItem?SoftwareID=1&VersionID=2&ItemID=" +
            std::to_string(I) + "\">Item " + std::to_string(I) +
            "</a><span>waiting</span></div>\n\r";
      FBody = Page("Big", Entries);
      Seen.BigRequested = TClock::now();
      BigPageSize = FBody.size();
      FTimed = true;
    } else if (Command == "Text") {
      FBody = "plain answer";
      MimeType = "text/plain";
      ResponseLength = static_cast<std::int32_t>(FBody.size());
      return true;
    } else {
      return false;
    }
    MimeType = "text/html";
    ResponseLength = static_cast<std::int32_t>(FBody.size());
    return true;
  }
};

// files://Res/<name>: a small set of fixed resources.
class TTestResourceHandler : public TTestBodyHandler {
 public:
  using TTestBodyHandler::TTestBodyHandler;
  bool ProcessRequest(const ICefRequest& Request, std::string& MimeType,
                      std::int32_t& ResponseLength) override {
    std::string Url = Request.GetUrl();
    if (Url == "files://Res/Start.html") {
      FBody = Page("Start");
      MimeType = "text/html";
    } else if (Url == "files://Res/res/need.png") {
      ++ImageRequests;
      FBody = "not really a png";
      MimeType = "image/png";
    } else {
      return false;
    }
    ResponseLength = static_cast<std::int32_t>(FBody.size());
    return true;
  }
};

// A native function handler: Add, Echo, Fail (false with a text), Raise (throws).
class TTestV8Handler : public ICefv8Handler {
 public:
  bool Execute(const std::string& Name, const std::shared_ptr<ICefv8Value>&,
               const TCefv8ValueArray& Arguments, std::shared_ptr<ICefv8Value>& RetVal,
               std::string& Exception) override {
    Calls.push_back(Name);
    if (Name == "Add" && Arguments.size() == 2) {
      RetVal = ICefv8Value::CreateInt(Arguments[0]->GetIntValue() + Arguments[1]->GetIntValue());
      return true;
    }
    if (Name == "Echo" && Arguments.size() == 1) {
      RetVal = Arguments[0];
      return true;
    }
    if (Name == "Raise") throw std::runtime_error("native side failed");
    Exception = "Error Parameters";
    return false;
  }
  std::vector<std::string> Calls;
};

void RegisterTestSchemesOnce() {
  static bool Done = false;
  if (Done) return;
  Done = true;
  ASSERT_TRUE(RegisterSchemeCallback("client", "Ordwell", false, false, [](bool Sync) {
    return std::make_shared<TTestCommandHandler>(Sync);
  }));
  ASSERT_TRUE(RegisterSchemeClass<TTestResourceHandler>("files", "Res", false, false));
}

class EngineGuiTest : public ::testing::Test {
 public:
  void SetUp() override {
    RegisterTestSchemesOnce();
    Seen = TSeen{};
    CefSetErrorDisplay([this](const std::string& Message) { Errors.push_back(Message); });
    CefSetExternalOpener([this](const std::string& Uri) { Opened.push_back(Uri); });
    Window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(Window), 800, 600);
    Browser = std::make_unique<TChromium>();
    Browser->OnConsoleMessage = [this](const std::string& Message, const std::string& Source,
                                       int Line) {
      Console.push_back({Message, Source, Line});
      return RV_CONTINUE;
    };
    gtk_container_add(GTK_CONTAINER(Window), Browser->Widget());
    gtk_widget_show_all(Window);
  }
  void TearDown() override {
    Browser.reset();
    gtk_widget_destroy(Window);
    CefSetErrorDisplay(nullptr);
    CefSetExternalOpener(nullptr);
  }

  // Runs the main loop until Done holds or the time is up; answers Done().
  static bool RunUntil(const std::function<bool()>& Done, int Milliseconds = 15000) {
    auto Deadline = TClock::now() + std::chrono::milliseconds(Milliseconds);
    guint Tick = g_timeout_add(
        20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!Done() && TClock::now() < Deadline) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(Tick);
    return Done();
  }
  static void RunFor(int Milliseconds) {
    auto Deadline = TClock::now() + std::chrono::milliseconds(Milliseconds);
    RunUntil([&] { return TClock::now() >= Deadline; }, Milliseconds + 100);
  }

  bool HasConsole(const std::string& Message) const {
    for (const auto& Entry : Console)
      if (Entry.Message == Message) return true;
    return false;
  }
  // Loads Url and waits for the page's own "loaded:" message.
  bool LoadAndWait(const std::string& Url, const std::string& Title) {
    Browser->Load(Url);
    return RunUntil([&] { return HasConsole("loaded:" + Title); });
  }
  // Runs script in the page and waits for the text it logs with the given prefix.
  std::string Evaluate(const std::string& Expression) {
    static int Serial = 0;
    std::string Tag = "eval" + std::to_string(++Serial) + ":";
    Browser->ExecuteJavaScript("console.log('" + Tag + "' + (" + Expression + "))", "", 0);
    std::string Result = "<no answer>";
    RunUntil([&] {
      for (const auto& Entry : Console)
        if (Entry.Message.rfind(Tag, 0) == 0) {
          Result = Entry.Message.substr(Tag.size());
          return true;
        }
      return false;
    });
    return Result;
  }
  // Marks the document shown, to prove later that it is still the same one.
  void MarkDocument() { Browser->ExecuteJavaScript("window.__marker = 42", "", 0); }
  bool SameDocument() { return Evaluate("window.__marker") == "42"; }

  struct TConsoleEntry {
    std::string Message, Source;
    int Line;
  };
  GtkWidget* Window = nullptr;
  std::unique_ptr<TChromium> Browser;
  std::vector<TConsoleEntry> Console;
  std::vector<std::string> Errors;
  std::vector<std::string> Opened;
};

TEST_F(EngineGuiTest, RegisteredSchemePagesLoadAndShowTheirContent) {
  ASSERT_TRUE(LoadAndWait("client://Ordwell/Page?title=Hello", "Hello"));
  EXPECT_EQ(Evaluate("document.title"), "Hello");
  // Declared UTF-8 by the engine: the text comes through undamaged.
  EXPECT_EQ(Evaluate("document.body.firstChild.textContent"),
            "Gr\xC3\xBC\xC3\x9F"
            "e");
  EXPECT_EQ(Browser->CurrentUrl(), "client://Ordwell/Page?title=Hello");
  EXPECT_EQ(Seen.Urls.front(), "client://Ordwell/Page?title=Hello");
  // The class-registered scheme answers too.
  ASSERT_TRUE(LoadAndWait("files://Res/Start.html", "Start"));
  EXPECT_EQ(Browser->CurrentUrl(), "files://Res/Start.html");
  // A command page loaded again is asked for again, also by a script of the page itself
  // (as an answer's redirect to the list does).
  ASSERT_TRUE(LoadAndWait("client://Ordwell/Page?title=Again", "Again"));
  Console.clear();
  ASSERT_TRUE(LoadAndWait("client://Ordwell/Page?title=Again", "Again"));
  Console.clear();
  Browser->ExecuteJavaScript("location.href = 'client://Ordwell/Page?title=Again'", "", 0);
  ASSERT_TRUE(RunUntil([&] { return HasConsole("loaded:Again"); }));
  EXPECT_EQ(std::count(Seen.Urls.begin(), Seen.Urls.end(), "client://Ordwell/Page?title=Again"), 3);
  // Each request's handler was freed when its request was over.
  EXPECT_EQ(TTestBodyHandler::Live, 0);
}

// A command that runs a modal dialog keeps its request open; requests made meanwhile are
// answered by passes run inside the dialog's loop.
TEST_F(EngineGuiTest, RequestsAreAnsweredWhileACommandRunsAModalDialog) {
  ASSERT_TRUE(LoadAndWait("client://Ordwell/Page?title=Modal", "Modal"));
  struct TModal {
    EngineGuiTest* Test;
    GtkWidget* Dialog = nullptr;
    int Response = 0;
  } Modal{this};
  ModalAction = [&Modal] {
    Modal.Test->Browser->ExecuteJavaScript(
        "fetch('client://Ordwell/Text').then(r => r.text()).then(t => console.log('inner:' + t))",
        "", 0);
    Modal.Dialog = gtk_dialog_new();
    // Closes the dialog once the inner request came back; gives up after ten seconds.
    guint Poll = g_timeout_add(
        20,
        [](gpointer Data) -> gboolean {
          auto* M = static_cast<TModal*>(Data);
          if (!M->Test->HasConsole("inner:plain answer")) return G_SOURCE_CONTINUE;
          gtk_dialog_response(GTK_DIALOG(M->Dialog), GTK_RESPONSE_OK);
          return G_SOURCE_REMOVE;
        },
        &Modal);
    guint GiveUp = g_timeout_add(
        10000,
        [](gpointer Data) -> gboolean {
          gtk_dialog_response(GTK_DIALOG(static_cast<TModal*>(Data)->Dialog), GTK_RESPONSE_CANCEL);
          return G_SOURCE_REMOVE;
        },
        &Modal);
    Modal.Response = gtk_dialog_run(GTK_DIALOG(Modal.Dialog));
    g_source_remove(GiveUp);
    if (Modal.Response != GTK_RESPONSE_OK) g_source_remove(Poll);
    gtk_widget_destroy(Modal.Dialog);
  };
  Browser->ExecuteJavaScript(
      "fetch('client://Ordwell/Modal').then(r => console.log('outer:' + r.status))", "", 0);
  ASSERT_TRUE(RunUntil([&] { return HasConsole("outer:204"); }));
  ModalAction = nullptr;
  EXPECT_EQ(Modal.Response, GTK_RESPONSE_OK);
  EXPECT_EQ(Seen.Urls[Seen.Urls.size() - 2], "client://Ordwell/Modal");
  EXPECT_EQ(Seen.Urls.back(), "client://Ordwell/Text");
}

TEST_F(EngineGuiTest, ConsoleMessagesCarryTheirSourceAndLine) {
  ASSERT_TRUE(LoadAndWait("client://Ordwell/Page?title=Lines", "Lines"));
  const auto& Entry = Console.front();
  EXPECT_EQ(Entry.Message, "loaded:Lines");
  EXPECT_EQ(Entry.Source, "client://Ordwell/Page?title=Lines");
  EXPECT_EQ(Entry.Line, 1);
  Browser->ExecuteJavaScript("function f() {\n  console.log('third line');\n}\nf();", "", 2);
  ASSERT_TRUE(RunUntil([&] { return HasConsole("third line"); }));
  EXPECT_EQ(Console.back().Message, "third line");
  EXPECT_EQ(Console.back().Source, "client://Ordwell/Page?title=Lines");
  EXPECT_EQ(Console.back().Line, 3);
}

TEST_F(EngineGuiTest, AFormPostArrivesAsOnePostDataElement) {
  ASSERT_TRUE(LoadAndWait("client://Ordwell/Page?title=Form", "Form"));
  Browser->ExecuteJavaScript(
      "var f = document.createElement('form'); f.method = 'post';"
      "f.action = 'client://Ordwell/Post';"
      "f.innerHTML = '<input name=edtVersionName value=\"1.0 beta\"><input name=rgStatus "
      "value=2>';"
      "document.body.appendChild(f); f.submit();",
      "", 0);
  ASSERT_TRUE(RunUntil([&] { return HasConsole("loaded:Posted"); }));
  EXPECT_EQ(Seen.LastMethod, "POST");
  EXPECT_EQ(Seen.LastElementCount, 1u);
  EXPECT_EQ(Seen.LastBody, "edtVersionName=1.0+beta&rgStatus=2");
}

// The three answers that must leave the page shown as it was.
TEST_F(EngineGuiTest, AnswersWithoutAPageKeepThePreviousPage) {
  struct TCase {
    const char* Url;
    bool ShowsError;
  } Cases[] = {
      {"client://Ordwell/NoBody", false},
      {"client://Ordwell/NotHandled", false},
      {"client://Ordwell/Raise", true},
  };
  ASSERT_TRUE(LoadAndWait("client://Ordwell/Page?title=Kept", "Kept"));
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Url);
    MarkDocument();
    ASSERT_TRUE(SameDocument());
    std::size_t Before = Seen.Urls.size();
    Browser->Load(Case.Url);
    ASSERT_TRUE(RunUntil([&] { return Seen.Urls.size() > Before; }));
    RunFor(500);
    EXPECT_TRUE(SameDocument());
    EXPECT_EQ(Evaluate("document.title"), "Kept");
    EXPECT_EQ(Evaluate("location.href"), "client://Ordwell/Page?title=Kept");
    if (Case.ShowsError)
      EXPECT_EQ(Errors, std::vector<std::string>{"Boom: the command failed"});
    else
      EXPECT_TRUE(Errors.empty());
  }
}

TEST_F(EngineGuiTest, AFetchFromTheResourcePageReadsACommandAnswer) {
  ASSERT_TRUE(LoadAndWait("files://Res/Start.html", "Start"));
  Browser->ExecuteJavaScript(
      "fetch('client://Ordwell/Text').then(r => r.text()).then(t => console.log('fetched:' + t),"
      " e => console.log('fetched:failed ' + e))",
      "", 0);
  ASSERT_TRUE(RunUntil([&] {
    for (const auto& Entry : Console)
      if (Entry.Message.rfind("fetched:", 0) == 0) return true;
    return false;
  }));
  EXPECT_TRUE(HasConsole("fetched:plain answer"));
  // The same command fetched again reaches its handler again: answers are not cached.
  auto Count = [&] {
    return std::count(Seen.Urls.begin(), Seen.Urls.end(), "client://Ordwell/Text");
  };
  Browser->ExecuteJavaScript(
      "fetch('client://Ordwell/Text').then(r => r.text()).then(t => console.log('again:' + t))", "",
      0);
  ASSERT_TRUE(RunUntil([&] { return HasConsole("again:plain answer"); }));
  EXPECT_EQ(Count(), 2);
}

TEST_F(EngineGuiTest, AnAlertReachesOnJsAlert) {
  std::vector<std::string> Alerts;
  Browser->OnJsAlert = [&](const std::string& Message) {
    Alerts.push_back(Message);
    return RV_HANDLED;
  };
  ASSERT_TRUE(LoadAndWait("client://Ordwell/Page?title=Alert", "Alert"));
  Browser->ExecuteJavaScript("alert('Saved \\u00fc'); console.log('after alert')", "", 0);
  ASSERT_TRUE(RunUntil([&] { return HasConsole("after alert"); }));
  EXPECT_EQ(Alerts, std::vector<std::string>{"Saved \xC3\xBC"});
}

// An alert or confirm whose event lets the engine go on shows the component's own message
// box, captioned like the window that shows the page; OK confirms.
TEST_F(EngineGuiTest, ScriptDialogsLeftToTheEngineShowAMessageBox) {
  Browser->OnJsAlert = [](const std::string&) { return RV_CONTINUE; };
  Browser->OnJsConfirm = [](const std::string&, bool&) { return RV_CONTINUE; };
  gtk_window_set_title(GTK_WINDOW(Window), "Host window");
  ASSERT_TRUE(LoadAndWait("client://Ordwell/Page?title=Box", "Box"));
  for (const char* Script : {"alert('From the page')", "confirm('From the page')"}) {
    // Closes the first message box that shows with OK, keeping its text and title.
    struct TCloser {
      std::string Text;
      std::string Title;
    } Closer;
    guint Poll = g_timeout_add(
        20,
        [](gpointer Data) -> gboolean {
          GList* Tops = gtk_window_list_toplevels();
          GtkWidget* Box = nullptr;
          for (GList* Item = Tops; Item != nullptr; Item = Item->next)
            if (GTK_IS_MESSAGE_DIALOG(Item->data) && gtk_widget_get_visible(GTK_WIDGET(Item->data)))
              Box = GTK_WIDGET(Item->data);
          g_list_free(Tops);
          if (Box == nullptr) return G_SOURCE_CONTINUE;
          gchar* Text = nullptr;
          g_object_get(Box, "text", &Text, nullptr);
          auto* Result = static_cast<TCloser*>(Data);
          Result->Text = Text != nullptr ? Text : "";
          g_free(Text);
          const char* Title = gtk_window_get_title(GTK_WINDOW(Box));
          Result->Title = Title != nullptr ? Title : "";
          gtk_dialog_response(GTK_DIALOG(Box), GTK_RESPONSE_OK);
          return G_SOURCE_REMOVE;
        },
        &Closer);
    Browser->ExecuteJavaScript(std::string("console.log('closed:' + ") + Script + ")", "", 0);
    const std::string Expected = std::string("closed:") + (Script[0] == 'a' ? "undefined" : "true");
    bool Closed = RunUntil([&] { return HasConsole(Expected); });
    if (!Closed) g_source_remove(Poll);
    ASSERT_TRUE(Closed) << Script;
    EXPECT_EQ(Closer.Text, "From the page");
    EXPECT_EQ(Closer.Title, "Host window");
  }
}

// Popup windows on screen: the engine's context menu is one.
std::vector<GtkWidget*> VisiblePopups() {
  std::vector<GtkWidget*> Popups;
  GList* Tops = gtk_window_list_toplevels();
  for (GList* Item = Tops; Item != nullptr; Item = Item->next) {
    GtkWindow* Top = GTK_WINDOW(Item->data);
    if (gtk_window_get_window_type(Top) == GTK_WINDOW_POPUP &&
        gtk_widget_get_visible(GTK_WIDGET(Top)))
      Popups.push_back(GTK_WIDGET(Top));
  }
  g_list_free(Tops);
  return Popups;
}

// A right click on the view, as the window system delivers it.
void RightClick(GtkWidget* View) {
  GdkWindow* Target = gtk_widget_get_window(View);
  ASSERT_NE(Target, nullptr);
  GdkDisplay* Display = gdk_window_get_display(Target);
  GdkDevice* Pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(Display));
  for (GdkEventType Type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* Click = gdk_event_new(Type);
    Click->button.window = GDK_WINDOW(g_object_ref(Target));
    Click->button.send_event = TRUE;
    Click->button.time = GDK_CURRENT_TIME;
    Click->button.x = Click->button.y = 100;
    Click->button.x_root = Click->button.y_root = 100;
    Click->button.button = 3;
    gdk_event_set_device(Click, Pointer);
    gdk_display_put_event(Display, Click);
    gdk_event_free(Click);
  }
}

TEST_F(EngineGuiTest, OnBeforeMenuSuppressesTheContextMenu) {
  ASSERT_TRUE(LoadAndWait("client://Ordwell/Page?title=Menu", "Menu"));
  // Without a handler the engine's menu shows: the check below can see a menu.
  RightClick(Browser->Widget());
  ASSERT_TRUE(RunUntil([] { return !VisiblePopups().empty(); }, 5000));
  for (GtkWidget* Popup : VisiblePopups()) {
    GtkWidget* Menu = gtk_bin_get_child(GTK_BIN(Popup));
    if (GTK_IS_MENU_SHELL(Menu)) gtk_menu_shell_cancel(GTK_MENU_SHELL(Menu));
  }
  ASSERT_TRUE(RunUntil([] { return VisiblePopups().empty(); }, 5000));

  int MenuEvents = 0;
  Browser->OnBeforeMenu = [&] {
    ++MenuEvents;
    return RV_HANDLED;
  };
  RightClick(Browser->Widget());
  ASSERT_TRUE(RunUntil([&] { return MenuEvents > 0; }));
  RunFor(300);
  EXPECT_TRUE(VisiblePopups().empty());
  EXPECT_EQ(MenuEvents, 1);
}

TEST_F(EngineGuiTest, ExtensionNativeFunctionsAreCallableFromPageScript) {
  auto Handler = std::make_shared<TTestV8Handler>();
  ASSERT_TRUE(CefEngine().RegisterExtension(
      "TDemo",
      "var TDemo; if(!TDemo) TDemo={};\n\r native function Add( A, B);\n\r native function "
      "Echo( A);\n\r native function Fail( A);\n\r native function Raise();\n\r var Title;\n\r "
      "Title=\"Hello\";",
      Handler));
  ASSERT_TRUE(LoadAndWait("client://Ordwell/Page?title=Ext", "Ext"));
  EXPECT_EQ(Evaluate("Add(1, 2)"), "3");
  EXPECT_EQ(Evaluate("Title"), "Hello");
  EXPECT_EQ(Evaluate("typeof TDemo"), "object");
  EXPECT_EQ(Evaluate("Echo('Gr\\u00fc\\u00dfe & =') === 'Gr\\u00fc\\u00dfe & ='"), "true");
  EXPECT_EQ(Evaluate("Echo(2.5) === 2.5 && Echo(true) === true && Echo(null) === null"), "true");
  EXPECT_EQ(Evaluate("(function(){ try { Fail(1); return 'no throw'; }"
                     " catch (e) { return e.message; } })()"),
            "Error Parameters");
  // An error of the native side becomes the script's exception, nothing else.
  EXPECT_EQ(Evaluate("(function(){ try { Raise(); return 'no throw'; }"
                     " catch (e) { return e.message; } })()"),
            "native side failed");
  EXPECT_TRUE(Errors.empty());
  EXPECT_EQ(Handler->Calls.front(), "Add");
}

TEST_F(EngineGuiTest, AnExtensionThatIsNotScriptIsRefused) {
  EXPECT_FALSE(
      CefEngine().RegisterExtension("Broken", "var x = ;", std::make_shared<TTestV8Handler>()));
  EXPECT_FALSE(CefEngine().RegisterExtension("", "var y;", std::make_shared<TTestV8Handler>()));
}

TEST_F(EngineGuiTest, WebLinksOpenOutsideAndOtherSchemesAreRefused) {
  ASSERT_TRUE(LoadAndWait("client://Ordwell/Page?title=Links", "Links"));
  MarkDocument();
  Browser->ExecuteJavaScript("location.href = 'https://example.com/help'", "", 0);
  ASSERT_TRUE(RunUntil([&] { return !Opened.empty(); }));
  EXPECT_EQ(Opened, std::vector<std::string>{"https://example.com/help"});
  Browser->ExecuteJavaScript("location.href = 'file:///etc/passwd'", "", 0);
  RunFor(500);
  EXPECT_EQ(Opened.size(), 1u);
  EXPECT_TRUE(SameDocument());
  EXPECT_EQ(Browser->CurrentUrl(), "client://Ordwell/Page?title=Links");
}

// Not a pass/fail figure: prints, for a 1,000-entry page loaded from an idle page, the time
// from the navigation's request to the last byte of the answer read by the engine (and the
// parts: to the handler's ProcessRequest, and from there to the last byte), and to the page's
// own script running. Medians of 7.
TEST_F(EngineGuiTest, ReportsTheTimeOfAThousandEntryPage) {
  ASSERT_TRUE(LoadAndWait("client://Ordwell/Page?title=Warm", "Warm"));
  std::vector<double> ToLastByte, ToHandler, HandlerToLastByte, ToScript;
  auto Ms = [](auto D) { return std::chrono::duration<double, std::milli>(D).count(); };
  auto Median = [](std::vector<double> V) {
    std::sort(V.begin(), V.end());
    return V[V.size() / 2];
  };
  for (int Round = 0; Round < 7; ++Round) {
    RunFor(300);  // a click comes from a page at rest
    Console.clear();
    auto Start = TClock::now();
    Browser->Load("client://Ordwell/Big?round=" + std::to_string(Round));
    ASSERT_TRUE(RunUntil([&] { return HasConsole("loaded:Big"); }));
    ToScript.push_back(Ms(TClock::now() - Start));
    ToLastByte.push_back(Ms(Seen.LastByteRead - Start));
    ToHandler.push_back(Ms(Seen.BigRequested - Start));
    HandlerToLastByte.push_back(Ms(Seen.LastByteRead - Seen.BigRequested));
  }
  // The entries' one icon is asked for once per page, not once per entry (a loaded machine
  // may make the engine ask a second time while a page is replaced).
  EXPECT_LE(ImageRequests, 2 * 7);
  std::printf(
      "1000-entry page (%zu bytes), medians of 7: request to last byte %.1f ms (request to "
      "handler %.1f ms, handler to last byte %.2f ms), request to page script %.1f ms\n",
      BigPageSize, Median(ToLastByte), Median(ToHandler), Median(HandlerToLastByte),
      Median(ToScript));
}

}  // namespace
