#include "script/JsExtended.h"

#include <stdexcept>

#include "script/ExtensionText.h"

bool RegisterExtension(const std::string& name, const std::string& code,
                       std::shared_ptr<ICefv8Handler> handler) {
  return CefEngine().RegisterExtension(name, code, std::move(handler));
}

TKCCustomJsExtended::TKCCustomJsExtended() : FJsHandle(std::make_shared<TKCJSHandle>(this)) {}

TKCCustomJsExtended::~TKCCustomJsExtended() {
  FProcessObject = TKOwnedObject();
  // The engine may still hold the handler: a later call must find no component (it then
  // answers false with "Have no member").
  FJsHandle->FContainer = nullptr;
}

void TKCCustomJsExtended::BindProcessObject(TKOwnedObject value, const TKTypeInfo& ATypeInfo) {
  // Rebinding frees the object bound before; calls then reach the new one.
  FProcessObject = std::move(value);
  FTypeInfo = &ATypeInfo;
  const std::string Code = BuildExtensionText(ATypeInfo, FProcessObject.Instance());
  if (!RegisterExtension(ATypeInfo.Name(), Code, FJsHandle))
    throw std::runtime_error("Register JavaScript Extension Error");
}

void TKCCustomJsExtended::ExecuteJavaScript(const std::string& jsCode, const std::string& scriptUrl,
                                            std::int32_t startLine) {
  if (!FCustomChromium)
    throw std::runtime_error("Chromium could not be nil, please first set the Chromium property");
  FCustomChromium->ExecuteJavaScript(jsCode, scriptUrl, startLine);
}

void TKCCustomJsExtended::ExecuteJavaScript(const std::string& jsCode) {
  ExecuteJavaScript(jsCode, "", 0);
}
