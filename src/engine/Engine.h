// The embedded browser engine as Ordwell uses it: scheme handlers and their factories,
// requests with post data, script values and native handlers for script extensions, the
// engine's registrations and its work pass. The program runs on the WebKitGTK adapter;
// unit tests install an in-process fake. No other header of the program names WebKit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Result of a browser component event: RV_CONTINUE lets the engine go on with its own
// handling, RV_HANDLED stops it.
enum TCefRetval : int { RV_HANDLED = 0, RV_CONTINUE = 1 };

class ICefPostDataElement {
 public:
  virtual ~ICefPostDataElement() = default;
  virtual std::size_t GetBytesCount() const = 0;
  // Copies up to Size bytes into Bytes; returns the number copied.
  virtual std::size_t GetBytes(std::size_t Size, void* Bytes) const = 0;
};

class ICefPostData {
 public:
  virtual ~ICefPostData() = default;
  virtual std::size_t GetElementCount() const = 0;
  virtual std::shared_ptr<ICefPostDataElement> GetElement(std::size_t Index) const = 0;
};

class ICefRequest {
 public:
  virtual ~ICefRequest() = default;
  // The URL exactly as written in the page (host letter case and query kept).
  virtual std::string GetUrl() const = 0;
  virtual std::string GetMethod() const = 0;
  // Absent (null) when the request carries no body.
  virtual std::shared_ptr<ICefPostData> GetPostData() const = 0;
};

// One handler answers one request; the engine holds it until the request is over.
class ICefSchemeHandler {
 public:
  virtual ~ICefSchemeHandler() = default;
  virtual bool ProcessRequest(const ICefRequest& Request, std::string& MimeType,
                              std::int32_t& ResponseLength) = 0;
  virtual void Cancel() = 0;
  virtual bool ReadResponse(void* DataOut, std::int32_t BytesToRead, std::int32_t& BytesRead) = 0;
};

class ICefSchemeHandlerFactory {
 public:
  virtual ~ICefSchemeHandlerFactory() = default;
  // A new handler for each request of the registered scheme.
  virtual std::shared_ptr<ICefSchemeHandler> Create(const std::string& SchemeName,
                                                    const ICefRequest& Request) = 0;
};

// A script value as it crosses between page script and native code.
class ICefv8Value {
 public:
  enum class TKind { Undefined, Null, Bool, Int, Double, String };

  static std::shared_ptr<ICefv8Value> CreateUndefined() { return Make(TKind::Undefined); }
  static std::shared_ptr<ICefv8Value> CreateNull() { return Make(TKind::Null); }
  static std::shared_ptr<ICefv8Value> CreateBool(bool Value) {
    auto V = Make(TKind::Bool);
    V->FInt = Value ? 1 : 0;
    V->FDouble = V->FInt;
    return V;
  }
  static std::shared_ptr<ICefv8Value> CreateInt(std::int32_t Value) {
    auto V = Make(TKind::Int);
    V->FInt = Value;
    V->FDouble = Value;
    return V;
  }
  static std::shared_ptr<ICefv8Value> CreateDouble(double Value) {
    auto V = Make(TKind::Double);
    V->FDouble = Value;
    V->FInt = DoubleToInt(Value);
    return V;
  }
  static std::shared_ptr<ICefv8Value> CreateString(std::string Value) {
    auto V = Make(TKind::String);
    V->FString = std::move(Value);
    return V;
  }

  TKind GetKind() const { return FKind; }
  // The engine's readings: a number as 32-bit integer or double; a string as its text.
  // A reading that does not fit the value's kind gives 0 or the empty text.
  std::int32_t GetIntValue() const { return FInt; }
  double GetDoubleValue() const { return FDouble; }
  const std::string& GetStringValue() const { return FString; }

 private:
  explicit ICefv8Value(TKind Kind) : FKind(Kind) {}
  static std::shared_ptr<ICefv8Value> Make(TKind Kind) {
    return std::shared_ptr<ICefv8Value>(new ICefv8Value(Kind));
  }
  static std::int32_t DoubleToInt(double Value) {
    if (!(Value >= -2147483648.0 && Value <= 2147483647.0)) return 0;
    return static_cast<std::int32_t>(Value);
  }

  TKind FKind;
  std::int32_t FInt = 0;
  double FDouble = 0.0;
  std::string FString;
};

using TCefv8ValueArray = std::vector<std::shared_ptr<ICefv8Value>>;

// Native side of a script extension's native functions.
class ICefv8Handler {
 public:
  virtual ~ICefv8Handler() = default;
  // Returns true when handled; RetVal may stay empty (undefined in script). On false,
  // Exception is thrown in script.
  virtual bool Execute(const std::string& Name, const std::shared_ptr<ICefv8Value>& Object,
                       const TCefv8ValueArray& Arguments, std::shared_ptr<ICefv8Value>& RetVal,
                       std::string& Exception) = 0;
};

// A browser component whose main frame runs script. Lets the script bridge reach the
// browser without linking the WebKit library.
class ICefScriptHost {
 public:
  virtual ~ICefScriptHost() = default;
  virtual void ExecuteJavaScript(const std::string& Code, const std::string& ScriptUrl,
                                 int StartLine) = 0;
};

// The engine: started on first need, shut down at exit.
class TCefEngine {
 public:
  virtual ~TCefEngine() = default;
  virtual bool RegisterScheme(const std::string& SchemeName, const std::string& HostName,
                              bool IsStandard,
                              std::shared_ptr<ICefSchemeHandlerFactory> Factory) = 0;
  virtual bool RegisterExtension(const std::string& Name, const std::string& Code,
                                 std::shared_ptr<ICefv8Handler> Handler) = 0;
  // One pass over the engine's pending work.
  virtual void DoMessageLoopWork() = 0;
  // True while work waits for a pass. The pump hook runs passes only then, so the main loop
  // can sleep when the engine is idle; an engine that never reports work is driven only by
  // explicit DoMessageLoopWork calls.
  virtual bool HasPendingWork() const { return false; }
};

// The engine in use, started on first need through the installed factory (the WebKitGTK
// adapter unless a test installed another engine with CefSetEngine).
TCefEngine& CefEngine();
// True once the engine has been started.
bool CefEngineLoaded();
void CefSetEngine(std::unique_ptr<TCefEngine> Engine);
void CefShutdown();
// How the engine is started on first need; installed by the program at start-up (the
// WebKitGTK adapter's CefUseWebKitEngine does it). Without a factory and without an engine
// set, CefEngine() raises an error.
using TCefEngineFactory = std::function<std::unique_ptr<TCefEngine>()>;
void CefSetEngineFactory(TCefEngineFactory Factory);

// Shows the message of an error raised while the engine delivered work to the program
// (a scheme command, a script call). The main window installs the application's error
// box; until then the message goes to the log.
using TCefErrorDisplay = std::function<void(const std::string& Message)>;
void CefSetErrorDisplay(TCefErrorDisplay Display);
void CefShowError(const std::string& Message);
