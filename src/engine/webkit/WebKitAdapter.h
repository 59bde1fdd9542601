// The WebKitGTK engine's inner parts, shared by the adapter's files only.
#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/GLibPtr.h"
#include "engine/Engine.h"
#include "engine/webkit/WorkQueue.h"

class TWebKitEngine : public TCefEngine {
 public:
  TWebKitEngine();
  ~TWebKitEngine() override;

  bool RegisterScheme(const std::string& SchemeName, const std::string& HostName, bool IsStandard,
                      std::shared_ptr<ICefSchemeHandlerFactory> Factory) override;
  bool RegisterExtension(const std::string& Name, const std::string& Code,
                         std::shared_ptr<ICefv8Handler> Handler) override;
  void DoMessageLoopWork() override;
  bool HasPendingWork() const override { return !FQueue.Empty(); }

  WebKitWebContext* Context() const;
  TEngineWorkQueue& Queue() { return FQueue; }
  // Every view's content manager, so that extension scripts reach every page.
  void AttachView(WebKitUserContentManager* Manager);
  void DetachView(WebKitUserContentManager* Manager);

  // Answers a request taken from the queue (called from the pass).
  void Answer(WebKitURISchemeRequest* Request);

 private:
  struct TExtension {
    std::shared_ptr<ICefv8Handler> Handler;
    std::shared_ptr<WebKitUserScript> Script;  // boxed, not a GObject
  };
  void AnswerExtensionCall(WebKitURISchemeRequest* Request);
  void EnsureWebKitScheme(const std::string& SchemeName);

  std::map<std::string, std::shared_ptr<ICefSchemeHandlerFactory>> FFactories;
  std::map<std::string, TExtension> FExtensions;
  std::vector<WebKitUserContentManager*> FViews;
  TEngineWorkQueue FQueue;
};

// The engine in use as the WebKitGTK engine (started on first need); raises an error when a
// different engine is installed.
TWebKitEngine& WebKitEngine();
// The engine in use when it is started and is the WebKitGTK engine; null otherwise. WebKit's
// callbacks can outlive an engine (scheme registrations last for the whole process).
TWebKitEngine* CurrentWebKitEngine();

// Answering scheme requests (SchemeAnswer.cpp).
void AnswerSchemeRequest(WebKitURISchemeRequest* Request, ICefSchemeHandlerFactory& Factory,
                         const std::string& SchemeName);
void FinishWithError(WebKitURISchemeRequest* Request, const std::string& Message);
// Status 200 or 204; the body is copied; text/html gets the UTF-8 charset.
void FinishWithAnswer(WebKitURISchemeRequest* Request, unsigned Status, const std::string& Mime,
                      std::string Body);
