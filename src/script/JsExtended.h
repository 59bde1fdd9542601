// A non-visual component that exposes one native object to page script as a script
// extension of the browser engine, and runs script in a browser component.
//
// There is no component owner here: the window that carries the component holds it by
// std::unique_ptr and so frees it with itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "script/OwnedObject.h"
#include "script/TypeInfo.h"

// Registers a script extension with the engine (started first when needed), handing it one
// reference to handler. True when the engine accepts it.
bool RegisterExtension(const std::string& name, const std::string& code,
                       std::shared_ptr<ICefv8Handler> handler);

class TKCCustomJsExtended {
 public:
  class TKCJSHandle;

  TKCCustomJsExtended();
  virtual ~TKCCustomJsExtended();
  TKCCustomJsExtended(const TKCCustomJsExtended&) = delete;
  TKCCustomJsExtended& operator=(const TKCCustomJsExtended&) = delete;

  // Binds value (owned from now on; an object bound before is freed) and registers an
  // extension named after ATypeInfo's class that declares its members. ATypeInfo describes
  // value's class or one of its ancestors and must outlive the component. Raises
  // "Register JavaScript Extension Error" when the engine refuses; the object stays bound.
  template <class TExport, class T>
  void SetProcessObject(std::unique_ptr<T> value, const TKTypeInfoOf<TExport>& ATypeInfo) {
    BindProcessObject(TKOwnedObject::Make<TExport>(std::move(value)), ATypeInfo);
  }

  void ExecuteJavaScript(const std::string& jsCode, const std::string& scriptUrl,
                         std::int32_t startLine);
  void ExecuteJavaScript(const std::string& jsCode);

  const TKOwnedObject& ProcessObject() const { return FProcessObject; }
  const TKTypeInfo* ATypeInfo() const { return FTypeInfo; }

 protected:
  // The browser whose main frame runs the script (a TChromium); not owned.
  ICefScriptHost* Chromium() const { return FCustomChromium; }
  void SetChromium(ICefScriptHost* Value) { FCustomChromium = Value; }

 private:
  void BindProcessObject(TKOwnedObject value, const TKTypeInfo& ATypeInfo);

  TKOwnedObject FProcessObject;
  // Shared: the engine keeps a reference once an extension is registered.
  std::shared_ptr<TKCJSHandle> FJsHandle;
  const TKTypeInfo* FTypeInfo = nullptr;
  ICefScriptHost* FCustomChromium = nullptr;  // not owned
};

// Answers the native functions of the component's extension by calling the bound object.
class TKCCustomJsExtended::TKCJSHandle : public ICefv8Handler {
 public:
  enum class TMemberType { Method, Property, Field };
  struct TFoundMember {
    TMemberType Type = TMemberType::Method;
    const TKMethodInfo* Method = nullptr;
    const TKMemberInfo* Member = nullptr;  // property or field
  };

  explicit TKCJSHandle(TKCCustomJsExtended* Container) : FContainer(Container) {}

  bool Execute(const std::string& Name, const std::shared_ptr<ICefv8Value>& Object,
               const TCefv8ValueArray& Arguments, std::shared_ptr<ICefv8Value>& RetVal,
               std::string& Exception) override;

  // Methods first, then properties, then fields, each in list order; the first whose name
  // equals Name with ASCII letters compared without case.
  bool FindMember(const std::string& Name, TFoundMember& Found) const;
  // Arguments null: no arguments given (the method is invoked with an empty list).
  void CallMethod(const TKMethodInfo& Method, const TCefv8ValueArray* Arguments,
                  std::shared_ptr<ICefv8Value>& RetVal) const;

 private:
  friend class TKCCustomJsExtended;
  // Cleared by the component's destructor: the engine may call after the component is gone.
  TKCCustomJsExtended* FContainer;
};

using TKCJSHandle = TKCCustomJsExtended::TKCJSHandle;

// The component as a window carries it, with the browser component settable.
class TKCJsExtended : public TKCCustomJsExtended {
 public:
  using TKCCustomJsExtended::Chromium;
  using TKCCustomJsExtended::SetChromium;
};
