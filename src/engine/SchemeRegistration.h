// Registration of the program's URL schemes with the engine: the handler base class both
// scheme handlers derive from, the two factory classes, and the two registration calls.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"

// Builds a new handler for one request; bound to an object by the caller (a lambda that
// captures it).
using TKTGetSchemeHandle = std::function<std::shared_ptr<ICefSchemeHandler>(bool SyncMainThread)>;

// Base of the program's scheme handlers. A handler serves one request. Subclasses override
// ProcessRequest and ReadResponse; Cancel is shared.
//
// SyncMainThread chooses how the engine's calls reach ProcessRequest and ReadResponse: false
// runs them directly on the calling thread; true runs each on the main thread, the calling
// thread waiting for it (directly when the caller already is the main thread). The factories
// below hand the engine a front that carries this out (see CefSchemeHandlerForEngine).
class TCefSchemeHandlerOwn : public ICefSchemeHandler {
 public:
  explicit TCefSchemeHandlerOwn(bool SyncMainThread);
  ~TCefSchemeHandlerOwn() override = default;

  // Answers one request; true when handled. The base handles nothing.
  bool ProcessRequest(const ICefRequest& Request, std::string& MimeType,
                      std::int32_t& ResponseLength) override;
  // The engine abandons the request.
  void Cancel() override;
  // Copies the next part of the body; true on success. The base has no body.
  bool ReadResponse(void* DataOut, std::int32_t BytesToRead, std::int32_t& BytesRead) override;

  bool SyncMainThread() const { return FSyncMainThread; }
  bool Cancelled() const { return FCancelled; }

 protected:
  bool FCancelled = false;

 private:
  const bool FSyncMainThread;
};

// What an engine is given for Handler: Handler itself, or, for a TCefSchemeHandlerOwn built
// with SyncMainThread true, a front that runs its ProcessRequest and ReadResponse on the main
// thread. The front owns Handler, so Handler lives exactly as long as the engine's reference.
std::shared_ptr<ICefSchemeHandler> CefSchemeHandlerForEngine(
    std::shared_ptr<ICefSchemeHandler> Handler);

// Builds a new handler of one TCefSchemeHandlerOwn subclass (its "class reference").
using TCefSchemeHandlerClass =
    std::function<std::shared_ptr<TCefSchemeHandlerOwn>(bool SyncMainThread)>;

// The class reference of T, which must be constructible from (bool SyncMainThread).
template <class T>
TCefSchemeHandlerClass CefSchemeHandlerClassOf() {
  return [](bool SyncMainThread) -> std::shared_ptr<TCefSchemeHandlerOwn> {
    return std::make_shared<T>(SyncMainThread);
  };
}

// Factory over a callback: each request gets the handler that the callback returns.
class TKcSchemeHandlerFactory : public ICefSchemeHandlerFactory {
 public:
  TKcSchemeHandlerFactory(TKTGetSchemeHandle GetSchemeHandle, bool SyncMainThread);
  std::shared_ptr<ICefSchemeHandler> Create(const std::string& SchemeName,
                                            const ICefRequest& Request) override;

 private:
  bool FSyncMainThread;
  TKTGetSchemeHandle FGetSchemeHandle;
};

// Factory over a handler class: each request gets a new instance of the class.
class TCefSchemeHandlerFactoryOwn : public ICefSchemeHandlerFactory {
 public:
  TCefSchemeHandlerFactoryOwn(TCefSchemeHandlerClass AClass, bool SyncMainThread);
  std::shared_ptr<ICefSchemeHandler> Create(const std::string& SchemeName,
                                            const ICefRequest& Request) override;

 private:
  TCefSchemeHandlerClass FClass;
  bool FSyncMainThread;
};

// Both start the engine when needed (its start-up errors pass to the caller), create the
// factory and register it; true when the engine accepted the registration.
bool RegisterSchemeCallback(const std::string& SchemeName, const std::string& HostName,
                            bool IsStandard, bool SyncMainThread,
                            TKTGetSchemeHandle GetSchemeHandle);
bool RegisterSchemeClass(const std::string& SchemeName, const std::string& HostName,
                         bool IsStandard, bool SyncMainThread, TCefSchemeHandlerClass AClass);

template <class T>
bool RegisterSchemeClass(const std::string& SchemeName, const std::string& HostName,
                         bool IsStandard, bool SyncMainThread) {
  return RegisterSchemeClass(SchemeName, HostName, IsStandard, SyncMainThread,
                             CefSchemeHandlerClassOf<T>());
}
