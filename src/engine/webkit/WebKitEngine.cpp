// The WebKitGTK engine: schemes registered with the default web context, extensions as user
// scripts of every view, and the work pass that delivers what WebKit queued.
#include "engine/webkit/WebKitEngine.h"

#include <jsc/jsc.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "engine/PumpHook.h"
#include "engine/webkit/ExtensionScript.h"
#include "engine/webkit/WebKitAdapter.h"

namespace {

std::string Lower(const std::string& Text) {
  TGCharPtr Down(g_ascii_strdown(Text.c_str(), -1));
  return Down.get();
}

// WebKit calls this on the main thread. Nothing of the program runs here: the request waits
// for the next pass.
void OnSchemeRequest(WebKitURISchemeRequest* Request, gpointer) {
  TWebKitEngine* Engine = CurrentWebKitEngine();
  if (Engine == nullptr) {
    FinishWithError(Request, "The browser engine has shut down");
    return;
  }
  auto Held = RefGObject(Request);
  Engine->Queue().Push([Held] {
    if (TWebKitEngine* Current = CurrentWebKitEngine())
      Current->Answer(Held.get());
    else
      FinishWithError(Held.get(), "The browser engine has shut down");
  });
}

bool ScriptSyntaxIsValid(const std::string& Script) {
  auto Context = AdoptGObject(jsc_context_new());
  JSCException* Exception = nullptr;
  JSCCheckSyntaxResult Result =
      jsc_context_check_syntax(Context.get(), Script.c_str(), static_cast<gssize>(Script.size()),
                               JSC_CHECK_SYNTAX_MODE_SCRIPT, nullptr, 1, &Exception);
  AdoptGObject(Exception);
  return Result == JSC_CHECK_SYNTAX_RESULT_SUCCESS;
}

}  // namespace

TWebKitEngine::TWebKitEngine() {
  // The default cache model stays: without its memory cache every icon of a list page is
  // requested once per entry. Command pages are still asked for anew on every load.
  EnsureWebKitScheme(ExtensionCallScheme);
}

TWebKitEngine::~TWebKitEngine() {
  for (auto& [Name, Extension] : FExtensions)
    for (auto* Manager : FViews)
      webkit_user_content_manager_remove_script(Manager, Extension.Script.get());
}

WebKitWebContext* TWebKitEngine::Context() const {
  return webkit_web_context_get_default();
}

void TWebKitEngine::EnsureWebKitScheme(const std::string& SchemeName) {
  // The default context keeps registrations for the life of the process and refuses a second
  // one of the same scheme.
  static std::set<std::string> Registered;
  if (!Registered.insert(SchemeName).second) return;
  webkit_web_context_register_uri_scheme(Context(), SchemeName.c_str(), OnSchemeRequest, nullptr,
                                         nullptr);
}

bool TWebKitEngine::RegisterScheme(const std::string& SchemeName, const std::string&, bool,
                                   std::shared_ptr<ICefSchemeHandlerFactory> Factory) {
  // The host name is not matched here: the handlers read it from the URL text themselves.
  std::string Scheme = Lower(SchemeName);
  if (Scheme.empty() || !Factory || Scheme == ExtensionCallScheme) return false;
  if (!g_uri_is_valid((Scheme + ":x").c_str(), G_URI_FLAGS_NONE, nullptr)) return false;
  EnsureWebKitScheme(Scheme);
  FFactories[Scheme] = std::move(Factory);
  return true;
}

bool TWebKitEngine::RegisterExtension(const std::string& Name, const std::string& Code,
                                      std::shared_ptr<ICefv8Handler> Handler) {
  if (Name.empty() || !Handler) return false;
  std::string Script = TranslateExtensionCode(Name, Code);
  if (!ScriptSyntaxIsValid(Script)) return false;
  std::shared_ptr<WebKitUserScript> UserScript(
      webkit_user_script_new(Script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr),
      webkit_user_script_unref);
  // A second registration under a name replaces the first.
  if (auto Old = FExtensions.find(Name); Old != FExtensions.end())
    for (auto* Manager : FViews)
      webkit_user_content_manager_remove_script(Manager, Old->second.Script.get());
  for (auto* Manager : FViews) webkit_user_content_manager_add_script(Manager, UserScript.get());
  FExtensions[Name] = TExtension{std::move(Handler), std::move(UserScript)};
  return true;
}

void TWebKitEngine::DoMessageLoopWork() {
  FQueue.RunPending();
}

void TWebKitEngine::AttachView(WebKitUserContentManager* Manager) {
  FViews.push_back(Manager);
  for (auto& [Name, Extension] : FExtensions)
    webkit_user_content_manager_add_script(Manager, Extension.Script.get());
}

void TWebKitEngine::DetachView(WebKitUserContentManager* Manager) {
  FViews.erase(std::remove(FViews.begin(), FViews.end(), Manager), FViews.end());
}

void TWebKitEngine::Answer(WebKitURISchemeRequest* Request) {
  std::string Scheme = Lower(webkit_uri_scheme_request_get_scheme(Request));
  if (Scheme == ExtensionCallScheme) {
    AnswerExtensionCall(Request);
    return;
  }
  auto Found = FFactories.find(Scheme);
  if (Found == FFactories.end()) {
    FinishWithError(Request, "No handler for this scheme");
    return;
  }
  // Held for the request: a registration made while it runs does not free the factory.
  std::shared_ptr<ICefSchemeHandlerFactory> Factory = Found->second;
  AnswerSchemeRequest(Request, *Factory, Scheme);
}

void TWebKitEngine::AnswerExtensionCall(WebKitURISchemeRequest* Request) {
  TExtensionCall Call;
  auto Found = FExtensions.end();
  if (ParseExtensionCall(webkit_uri_scheme_request_get_uri(Request), Call))
    Found = FExtensions.find(Call.Extension);
  if (Found == FExtensions.end()) {
    FinishWithAnswer(Request, 200, "text/plain; charset=utf-8",
                     ExtensionCallAnswer(false, nullptr, "Unknown native function"));
    return;
  }
  std::shared_ptr<ICefv8Handler> Handler = Found->second.Handler;
  std::shared_ptr<ICefv8Value> RetVal;
  std::string Exception;
  bool Handled = false;
  // An error of the native side becomes the script's exception; it never reaches WebKit.
  try {
    Handled = Handler->Execute(Call.Function, ICefv8Value::CreateUndefined(), Call.Arguments,
                               RetVal, Exception);
  } catch (const std::exception& E) {
    Handled = false;
    Exception = E.what();
  } catch (...) {
    Handled = false;
    Exception = "Unknown error in a native function";
  }
  FinishWithAnswer(Request, 200, "text/plain; charset=utf-8",
                   ExtensionCallAnswer(Handled, RetVal, Exception));
}

TWebKitEngine* CurrentWebKitEngine() {
  if (!CefEngineLoaded()) return nullptr;
  return dynamic_cast<TWebKitEngine*>(&CefEngine());
}

TWebKitEngine& WebKitEngine() {
  auto* Engine = dynamic_cast<TWebKitEngine*>(&CefEngine());
  if (Engine == nullptr)
    throw std::runtime_error("The browser component needs the WebKitGTK engine");
  return *Engine;
}

void CefUseWebKitEngine() {
  CefSetEngineFactory([] { return std::make_unique<TWebKitEngine>(); });
}
