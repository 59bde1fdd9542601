// The browser component on a WebKitWebView. WebKit's signals only queue what they bring; the
// program's events run in the engine's work passes. The view shows only the program's schemes.
#include "engine/webkit/Chromium.h"

#include <gtk/gtk.h>

#include <cstring>
#include <utility>

#include "engine/PumpHook.h"
#include "engine/webkit/ConsoleScript.h"
#include "engine/webkit/FormScript.h"
#include "engine/webkit/Navigation.h"
#include "engine/webkit/WebKitAdapter.h"

struct TChromium::TImpl {
  explicit TImpl(TChromium& AOwner);
  ~TImpl();

  // Queues Event for the next pass; it runs only while this component is alive.
  void Deliver(std::function<void(TChromium&)> Event);

  // WebKit's signals (members, for access to the component).
  static gboolean OnDecidePolicy(WebKitWebView* View, WebKitPolicyDecision* Decision,
                                 WebKitPolicyDecisionType Type, gpointer Data);
  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                gpointer Data);
  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* Dialog, gpointer Data);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent Event, gpointer Data);
  static void OnConsoleScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* Result,
                                     gpointer Data);
  static void OnFormScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* Result,
                                  gpointer Data);

  TChromium& Owner;
  WebKitUserContentManager* Manager = nullptr;
  WebKitWebView* View = nullptr;
  std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
  // What the page's form watch last said; a new page starts with neither.
  bool EditingText = false;
  bool HoldsTypedText = false;
};

namespace {

// The component's own box for a page's alert or confirm, captioned like the window that shows
// the page (the program's name), not with the page's address. True for OK.
bool ShowScriptBox(WebKitWebView* View, const std::string& Message, bool Question) {
  GtkWidget* Top = gtk_widget_get_toplevel(GTK_WIDGET(View));
  GtkWindow* Parent = gtk_widget_is_toplevel(Top) ? GTK_WINDOW(Top) : nullptr;
  GtkWidget* Box = gtk_message_dialog_new(
      Parent, GTK_DIALOG_MODAL, Question ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
      Question ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s", Message.c_str());
  const char* Title = Parent ? gtk_window_get_title(Parent) : nullptr;
  if (Title) gtk_window_set_title(GTK_WINDOW(Box), Title);
  const bool Confirmed = gtk_dialog_run(GTK_DIALOG(Box)) == GTK_RESPONSE_OK;
  gtk_widget_destroy(Box);
  return Confirmed;
}

// What the program's event (or the component's box) makes of one alert or confirm.
void AnswerScriptDialog(TChromium& Owner, WebKitWebView* View, WebKitScriptDialog* Dialog) {
  const std::string Message = webkit_script_dialog_get_message(Dialog);
  if (webkit_script_dialog_get_dialog_type(Dialog) == WEBKIT_SCRIPT_DIALOG_ALERT) {
    TCefRetval Result = Owner.OnJsAlert ? Owner.OnJsAlert(Message) : RV_CONTINUE;
    if (Result == RV_CONTINUE) ShowScriptBox(View, Message, false);
    return;
  }
  bool Confirmed = false;
  TCefRetval Result = Owner.OnJsConfirm ? Owner.OnJsConfirm(Message, Confirmed) : RV_CONTINUE;
  if (Result == RV_CONTINUE) Confirmed = ShowScriptBox(View, Message, true);
  webkit_script_dialog_confirm_set_confirmed(Dialog, Confirmed);
}

}  // namespace

gboolean TChromium::TImpl::OnDecidePolicy(WebKitWebView* View, WebKitPolicyDecision* Decision,
                                          WebKitPolicyDecisionType Type, gpointer Data) {
  auto* Impl = static_cast<TChromium::TImpl*>(Data);
  if (Type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // A handled command without a body answers 204: the page shown stays.
    auto* Response = WEBKIT_RESPONSE_POLICY_DECISION(Decision);
    WebKitURIResponse* Answer = webkit_response_policy_decision_get_response(Response);
    if (webkit_response_policy_decision_is_main_frame_main_resource(Response) &&
        webkit_uri_response_get_status_code(Answer) == 204) {
      webkit_policy_decision_ignore(Decision);
      return TRUE;
    }
    return FALSE;
  }
  auto* Navigation = WEBKIT_NAVIGATION_POLICY_DECISION(Decision);
  WebKitNavigationAction* Action =
      webkit_navigation_policy_decision_get_navigation_action(Navigation);
  const char* RawUri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(Action));
  std::string Uri = RawUri != nullptr ? RawUri : "";
  switch (ClassifyNavigation(Uri)) {
    case TNavigationVerdict::Allow:
      if (Type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
      // The view opens no windows: a link to a new window opens here.
      webkit_web_view_load_uri(View, Uri.c_str());
      break;
    case TNavigationVerdict::OpenExternally:
      Impl->Deliver([Uri](TChromium&) { OpenExternally(Uri); });
      break;
    case TNavigationVerdict::Refuse:
      g_log("Ordwell", G_LOG_LEVEL_DEBUG, "navigation refused: %s", Uri.c_str());
      break;
  }
  webkit_policy_decision_ignore(Decision);
  return TRUE;
}

namespace {

// No error pages: a failed or interrupted load keeps the page shown.
gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* Uri, GError* Error, gpointer) {
  g_log("Ordwell", G_LOG_LEVEL_DEBUG, "load of %s failed: %s", Uri, Error ? Error->message : "");
  return TRUE;
}

}  // namespace

gboolean TChromium::TImpl::OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                         WebKitHitTestResult*, gpointer Data) {
  auto* Impl = static_cast<TChromium::TImpl*>(Data);
  if (!Impl->Owner.OnBeforeMenu) return FALSE;
  // WebKit wants the answer now, but the program's event runs in the next pass: a view with a
  // menu handler shows no engine menu.
  Impl->Deliver([](TChromium& Owner) {
    if (Owner.OnBeforeMenu) Owner.OnBeforeMenu();
  });
  return TRUE;
}

gboolean TChromium::TImpl::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* Dialog,
                                          gpointer Data) {
  const WebKitScriptDialogType Type = webkit_script_dialog_get_dialog_type(Dialog);
  if (Type != WEBKIT_SCRIPT_DIALOG_ALERT && Type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  auto* Impl = static_cast<TChromium::TImpl*>(Data);
  // Answered later: the page waits until the dialog is closed, whatever happens to the event;
  // a confirm left unanswered counts as Cancel.
  webkit_script_dialog_ref(Dialog);
  std::shared_ptr<WebKitScriptDialog> Held(Dialog, [](WebKitScriptDialog* D) {
    webkit_script_dialog_close(D);
    webkit_script_dialog_unref(D);
  });
  Impl->Deliver(
      [Held](TChromium& Owner) { AnswerScriptDialog(Owner, Owner.FImpl->View, Held.get()); });
  return TRUE;
}

void TChromium::TImpl::OnLoadChanged(WebKitWebView*, WebKitLoadEvent Event, gpointer Data) {
  if (Event == WEBKIT_LOAD_COMMITTED) {
    // The page that had the fields is gone.
    auto* Impl = static_cast<TChromium::TImpl*>(Data);
    Impl->EditingText = false;
    Impl->HoldsTypedText = false;
  }
  if (Event != WEBKIT_LOAD_FINISHED) return;
  static_cast<TChromium::TImpl*>(Data)->Deliver([](TChromium& Owner) {
    if (Owner.OnLoadEnd) Owner.OnLoadEnd();
  });
}

void TChromium::TImpl::OnConsoleScriptMessage(WebKitUserContentManager*,
                                              WebKitJavascriptResult* Result, gpointer Data) {
  auto* Impl = static_cast<TChromium::TImpl*>(Data);
  TGCharPtr Text(jsc_value_to_string(webkit_javascript_result_get_js_value(Result)));
  std::string Packed = Text ? Text.get() : "";
  // "line\nsource\nmessage"; the message may itself hold line breaks.
  std::size_t First = Packed.find('\n');
  std::size_t Second = First == std::string::npos ? First : Packed.find('\n', First + 1);
  if (Second == std::string::npos) return;
  int Line = std::atoi(Packed.substr(0, First).c_str());
  std::string Source = Packed.substr(First + 1, Second - First - 1);
  std::string Message = Packed.substr(Second + 1);
  Impl->Deliver([Message, Source, Line](TChromium& Owner) {
    if (Owner.OnConsoleMessage) Owner.OnConsoleMessage(Message, Source, Line);
  });
}

void TChromium::TImpl::OnFormScriptMessage(WebKitUserContentManager*,
                                           WebKitJavascriptResult* Result, gpointer Data) {
  // Kept at once rather than queued: the window reads it when a key comes, which may be
  // before the next work pass.
  auto* Impl = static_cast<TChromium::TImpl*>(Data);
  TGCharPtr Text(jsc_value_to_string(webkit_javascript_result_get_js_value(Result)));
  const std::string State = Text ? Text.get() : "";
  if (State.size() != 2) return;
  Impl->EditingText = State[0] == 'E';
  Impl->HoldsTypedText = State[1] == 'T';
}

namespace {

// A script injected at each document's start that talks back through the message handler
// Handler, whose messages go to Received.
void AddMessageScript(WebKitUserContentManager* Manager, const char* Handler, GCallback Received,
                      gpointer Data, const char* Script, WebKitUserContentInjectedFrames Frames) {
  g_signal_connect(Manager, (std::string("script-message-received::") + Handler).c_str(), Received,
                   Data);
  webkit_user_content_manager_register_script_message_handler(Manager, Handler);
  WebKitUserScript* Injected = webkit_user_script_new(
      Script, Frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(Manager, Injected);
  webkit_user_script_unref(Injected);
}

void OnJavaScriptFinished(GObject* View, GAsyncResult* Result, gpointer) {
  GError* Error = nullptr;
  JSCValue* Value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(View), Result, &Error);
  AdoptGObject(Value);
  if (Error != nullptr) {
    TGErrorPtr Owned(Error);
    g_log("Ordwell", G_LOG_LEVEL_DEBUG, "script failed: %s", Owned->message);
  }
}

}  // namespace

TChromium::TImpl::TImpl(TChromium& AOwner) : Owner(AOwner) {
  TWebKitEngine& Engine = WebKitEngine();
  InstallPumpHook();
  Manager = webkit_user_content_manager_new();
  AddMessageScript(Manager, ConsoleMessageHandler, G_CALLBACK(OnConsoleScriptMessage), this,
                   ConsoleForwardScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
  AddMessageScript(Manager, FormMessageHandler, G_CALLBACK(OnFormScriptMessage), this,
                   FormWatchScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);

  View = WEBKIT_WEB_VIEW(
      g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", Engine.Context(),
                                     "user-content-manager", Manager, nullptr)));
  g_signal_connect(View, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(View, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(View, "context-menu", G_CALLBACK(OnContextMenu), this);
  g_signal_connect(View, "script-dialog", G_CALLBACK(OnScriptDialog), this);
  g_signal_connect(View, "load-changed", G_CALLBACK(OnLoadChanged), this);
  Engine.AttachView(Manager);
  CefBrowserCountIncrement();
}

TChromium::TImpl::~TImpl() {
  *Alive = false;
  CefBrowserCountDecrement();
  if (TWebKitEngine* Engine = CurrentWebKitEngine()) Engine->DetachView(Manager);
  g_signal_handlers_disconnect_by_data(View, this);
  g_signal_handlers_disconnect_by_data(Manager, this);
  gtk_widget_destroy(GTK_WIDGET(View));
  g_object_unref(View);
  g_object_unref(Manager);
}

void TChromium::TImpl::Deliver(std::function<void(TChromium&)> Event) {
  TWebKitEngine* Engine = CurrentWebKitEngine();
  if (Engine == nullptr) return;
  std::weak_ptr<bool> Living = Alive;
  TImpl* Self = this;
  Engine->Queue().Push([Living, Self, Event = std::move(Event)] {
    if (auto Flag = Living.lock(); Flag && *Flag) Event(Self->Owner);
  });
}

TChromium::TChromium() : FImpl(std::make_unique<TImpl>(*this)) {}

TChromium::~TChromium() = default;

GtkWidget* TChromium::Widget() const {
  return GTK_WIDGET(FImpl->View);
}

void TChromium::Load(const std::string& Url) {
  webkit_web_view_load_uri(FImpl->View, Url.c_str());
}

void TChromium::ExecuteJavaScript(const std::string& Code, const std::string& ScriptUrl,
                                  int StartLine) {
  // Leading line breaks make the engine count lines from StartLine.
  std::string Script = StartLine > 1 ? std::string(StartLine - 1, '\n') + Code : Code;
  webkit_web_view_evaluate_javascript(
      FImpl->View, Script.c_str(), static_cast<gssize>(Script.size()), nullptr,
      ScriptUrl.empty() ? nullptr : ScriptUrl.c_str(), nullptr, OnJavaScriptFinished, nullptr);
}

std::string TChromium::CurrentUrl() const {
  const char* Uri = webkit_web_view_get_uri(FImpl->View);
  return Uri != nullptr ? Uri : "";
}

void TChromium::LoadHtml(const std::string& Html, const std::string& BaseUrl) {
  webkit_web_view_load_html(FImpl->View, Html.c_str(), BaseUrl.c_str());
}

bool TChromium::EditingText() const {
  return FImpl->EditingText;
}

bool TChromium::HoldsTypedText() const {
  return FImpl->HoldsTypedText;
}

void TChromium::GoBack() {
  if (webkit_web_view_can_go_back(FImpl->View)) webkit_web_view_go_back(FImpl->View);
}

void TChromium::GoForward() {
  if (webkit_web_view_can_go_forward(FImpl->View)) webkit_web_view_go_forward(FImpl->View);
}

void TChromium::Reload() {
  webkit_web_view_reload_bypass_cache(FImpl->View);
}
