// An in-process engine for unit tests: keeps the registered scheme factories and issues
// requests to them without a web view, reading answers in small pieces.
#pragma once

#include <cstdint>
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

  bool RegisterScheme(const std::string& SchemeName, const std::string& HostName, bool IsStandard,
                      std::shared_ptr<ICefSchemeHandlerFactory> Factory) override;
  bool RegisterExtension(const std::string& Name, const std::string& Code,
                         std::shared_ptr<ICefv8Handler> Handler) override;
  void DoMessageLoopWork() override { ++FWorkPasses; }

  // The scheme is the URL's text before "://". A URL of an unregistered scheme gives an
  // answer that is not handled. Errors raised by the handler pass to the caller.
  TFakeAnswer Issue(const std::string& Url, std::optional<std::string> Body = std::nullopt);
  TFakeAnswer Issue(const std::shared_ptr<TFakeRequest>& Request);
  // The two halves of Issue, for requests in flight together.
  TFakeInFlight Start(const std::shared_ptr<TFakeRequest>& Request);
  void ReadAll(TFakeInFlight& InFlight);

  struct TRegistration {
    std::string HostName;
    bool IsStandard = false;
    std::shared_ptr<ICefSchemeHandlerFactory> Factory;
  };
  const std::map<std::string, TRegistration>& Schemes() const { return FSchemes; }
  const std::map<std::string, std::string>& Extensions() const { return FExtensions; }
  int WorkPasses() const { return FWorkPasses; }

 private:
  std::map<std::string, TRegistration> FSchemes;
  std::map<std::string, std::string> FExtensions;
  std::map<std::string, std::shared_ptr<ICefv8Handler>> FExtensionHandlers;
  int FWorkPasses = 0;
};

// Installs a new fake as the process's engine (CefSetEngine) and returns it; it lives until
// the next install or CefShutdown.
TFakeEngine& InstallFakeEngine();
