// The one engine of the unit tests: keeps the registered scheme factories and extensions and
// issues requests to the factories without a web view, reading answers in small pieces. It
// counts its message-loop passes, reports pending work as the test sets it, runs a step of
// the test's choosing in each pass, and can refuse extensions.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"

// One request as the fake engine hands it to a handler.
class TFakeRequest : public ICefRequest {
 public:
  TFakeRequest(std::string Url, std::optional<std::string> Body);
  std::string GetUrl() const override { return FUrl; }
  std::string GetMethod() const override { return FPostData ? "POST" : "GET"; }
  std::shared_ptr<ICefPostData> GetPostData() const override { return FPostData; }
  // Replaces the post data, e.g. with several elements.
  void SetPostData(std::shared_ptr<ICefPostData> PostData) { FPostData = std::move(PostData); }

 private:
  std::string FUrl;
  std::shared_ptr<ICefPostData> FPostData;
};

// Post data made of the given element bodies.
std::shared_ptr<ICefPostData> MakeFakePostData(const std::vector<std::string>& Elements);

// What the engine learnt from one request.
struct TFakeAnswer {
  bool Handled = false;
  std::string MimeType;              // empty when the handler set none
  std::int32_t ResponseLength = -1;  // -1 when the handler set none
  std::string Body;
  int ReadCalls = 0;
};

// A request whose handler has answered ProcessRequest but whose body is not yet read.
struct TFakeInFlight {
  std::shared_ptr<ICefSchemeHandler> Handler;
  std::shared_ptr<TFakeRequest> Request;
  TFakeAnswer Answer;
};

class TFakeEngine : public TCefEngine {
 public:
  // Bytes asked for in each ReadResponse call: small, so bodies arrive in several reads.
  static constexpr std::int32_t ReadBufferSize = 7;

  struct TRegistration {
    std::string HostName;
    bool IsStandard = false;
    std::shared_ptr<ICefSchemeHandlerFactory> Factory;
  };
  struct TExtension {
    std::string Name;
    std::string Code;
    std::shared_ptr<ICefv8Handler> Handler;
  };

  bool RegisterScheme(const std::string& SchemeName, const std::string& HostName, bool IsStandard,
                      std::shared_ptr<ICefSchemeHandlerFactory> Factory) override;
  // Refused (false, nothing kept) while AcceptExtensions is false.
  bool RegisterExtension(const std::string& Name, const std::string& Code,
                         std::shared_ptr<ICefv8Handler> Handler) override;
  // One pass: counted, takes one off Pending, then runs OnPass.
  void DoMessageLoopWork() override;
  bool HasPendingWork() const override { return Pending > 0; }

  // The scheme is the URL's text before "://". A URL of an unregistered scheme gives an
  // answer that is not handled. Errors raised by the handler pass to the caller.
  TFakeAnswer Issue(const std::string& Url, std::optional<std::string> Body = std::nullopt);
  TFakeAnswer Issue(const std::shared_ptr<TFakeRequest>& Request);
  // The two halves of Issue, for requests in flight together.
  TFakeInFlight Start(const std::shared_ptr<TFakeRequest>& Request);
  void ReadAll(TFakeInFlight& InFlight);

  const std::map<std::string, TRegistration>& Schemes() const { return FSchemes; }
  // The factory registered for SchemeName; throws std::out_of_range when there is none.
  std::shared_ptr<ICefSchemeHandlerFactory> Factory(const std::string& SchemeName) const {
    return FSchemes.at(SchemeName).Factory;
  }

  // What the test sets and reads directly.
  bool AcceptExtensions = true;
  std::vector<TExtension> Extensions;  // in the order registered
  int Pending = 0;                     // passes of work left
  int Passes = 0;                      // passes run
  std::function<void()> OnPass;

 private:
  std::map<std::string, TRegistration> FSchemes;
};

// Installs a new fake as the process's engine (CefSetEngine) and returns it; it lives until
// the next install or CefShutdown.
TFakeEngine& InstallFakeEngine();

// A fake engine installed for one scope and shut down (CefShutdown) at its end.
class TInstalledFakeEngine {
 public:
  TInstalledFakeEngine() : FEngine(&InstallFakeEngine()) {}
  ~TInstalledFakeEngine() { CefShutdown(); }
  TInstalledFakeEngine(const TInstalledFakeEngine&) = delete;
  TInstalledFakeEngine& operator=(const TInstalledFakeEngine&) = delete;
  TFakeEngine& operator*() const { return *FEngine; }
  TFakeEngine* operator->() const { return FEngine; }

 private:
  TFakeEngine* FEngine;
};
