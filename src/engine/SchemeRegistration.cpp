// The scheme handler base, the main-thread front for handlers that ask for it, the two
// factories and the registration calls.
#include "engine/SchemeRegistration.h"

#include <utility>

#include "engine/MainThread.h"

// The flag is fixed for the handler's life; CefSchemeHandlerForEngine reads it through
// SyncMainThread() to decide whether to wrap the handler.
TCefSchemeHandlerOwn::TCefSchemeHandlerOwn(bool SyncMainThread) : FSyncMainThread(SyncMainThread) {}

bool TCefSchemeHandlerOwn::ProcessRequest(const ICefRequest&, std::string&, std::int32_t&) {
  return false;
}

// Only sets the flag, and the front forwards Cancel on the engine's calling thread even for
// main-thread handlers. Subclasses see it through Cancelled().
void TCefSchemeHandlerOwn::Cancel() {
  FCancelled = true;
}

bool TCefSchemeHandlerOwn::ReadResponse(void*, std::int32_t, std::int32_t&) {
  return false;
}

namespace {

// Runs a handler's ProcessRequest and ReadResponse on the main thread; Cancel directly.
class TMainThreadSchemeHandler : public ICefSchemeHandler {
 public:
  explicit TMainThreadSchemeHandler(std::shared_ptr<ICefSchemeHandler> Handler)
      : FHandler(std::move(Handler)) {}

  // The handler writes into locals on the main thread; they are copied to the engine's outputs
  // only after CefRunOnMainThread has waited for it to finish.
  bool ProcessRequest(const ICefRequest& Request, std::string& MimeType,
                      std::int32_t& ResponseLength) override {
    // The length starts at 0 and is always carried back; a MIME type only when one was set.
    std::string Mime;
    std::int32_t Length = 0;
    bool Handled = false;
    CefRunOnMainThread([&] { Handled = FHandler->ProcessRequest(Request, Mime, Length); });
    // A handler that leaves the MIME type empty keeps the engine's own value.
    if (!Mime.empty()) MimeType = Mime;
    ResponseLength = Length;
    return Handled;
  }

  void Cancel() override { FHandler->Cancel(); }

  bool ReadResponse(void* DataOut, std::int32_t BytesToRead, std::int32_t& BytesRead) override {
    // Starts from the engine's value, so a handler that does not touch BytesRead hands back what
    // the engine passed in.
    std::int32_t Read = BytesRead;
    bool Done = false;
    // An exception from the handler is raised again here, on the engine's thread, and the outputs
    // are not written.
    CefRunOnMainThread([&] { Done = FHandler->ReadResponse(DataOut, BytesToRead, Read); });
    BytesRead = Read;
    return Done;
  }

 private:
  std::shared_ptr<ICefSchemeHandler> FHandler;
};

}  // namespace

std::shared_ptr<ICefSchemeHandler> CefSchemeHandlerForEngine(
    std::shared_ptr<ICefSchemeHandler> Handler) {
  // Handlers that do not derive from TCefSchemeHandlerOwn, or were built with SyncMainThread
  // false, go to the engine as they are. A null Handler fails the cast and comes back null.
  auto* Own = dynamic_cast<TCefSchemeHandlerOwn*>(Handler.get());
  if (Own == nullptr || !Own->SyncMainThread()) return Handler;
  return std::make_shared<TMainThreadSchemeHandler>(std::move(Handler));
}

TKcSchemeHandlerFactory::TKcSchemeHandlerFactory(TKTGetSchemeHandle GetSchemeHandle,
                                                 bool SyncMainThread)
    : FSyncMainThread(SyncMainThread), FGetSchemeHandle(std::move(GetSchemeHandle)) {}

std::shared_ptr<ICefSchemeHandler> TKcSchemeHandlerFactory::Create(const std::string&,
                                                                   const ICefRequest&) {
  // An empty callback gives the engine no handler for the request.
  if (!FGetSchemeHandle) return nullptr;
  // The callback receives the factory's flag, but the wrapping follows the flag of the handler it
  // returns.
  return CefSchemeHandlerForEngine(FGetSchemeHandle(FSyncMainThread));
}

TCefSchemeHandlerFactoryOwn::TCefSchemeHandlerFactoryOwn(TCefSchemeHandlerClass AClass,
                                                         bool SyncMainThread)
    : FClass(std::move(AClass)), FSyncMainThread(SyncMainThread) {}

std::shared_ptr<ICefSchemeHandler> TCefSchemeHandlerFactoryOwn::Create(const std::string&,
                                                                       const ICefRequest&) {
  if (!FClass) return nullptr;
  // The class reference passes the factory's flag to the new instance's constructor, so with
  // CefSchemeHandlerClassOf the instance is wrapped exactly when the factory's flag is true.
  return CefSchemeHandlerForEngine(FClass(FSyncMainThread));
}

namespace {

bool RegisterFactory(const std::string& SchemeName, const std::string& HostName, bool IsStandard,
                     std::shared_ptr<ICefSchemeHandlerFactory> Factory) {
  // Starting the engine comes first; its errors reach the caller.
  TCefEngine& Engine = CefEngine();
  // The engine receives shared ownership of the factory.
  return Engine.RegisterScheme(SchemeName, HostName, IsStandard, std::move(Factory));
}

}  // namespace

bool RegisterSchemeCallback(const std::string& SchemeName, const std::string& HostName,
                            bool IsStandard, bool SyncMainThread,
                            TKTGetSchemeHandle GetSchemeHandle) {
  return RegisterFactory(
      SchemeName, HostName, IsStandard,
      std::make_shared<TKcSchemeHandlerFactory>(std::move(GetSchemeHandle), SyncMainThread));
}

bool RegisterSchemeClass(const std::string& SchemeName, const std::string& HostName,
                         bool IsStandard, bool SyncMainThread, TCefSchemeHandlerClass AClass) {
  return RegisterFactory(
      SchemeName, HostName, IsStandard,
      std::make_shared<TCefSchemeHandlerFactoryOwn>(std::move(AClass), SyncMainThread));
}
