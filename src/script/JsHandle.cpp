#include <exception>

#include "script/JsExtended.h"

namespace {

bool SameNameIgnoringAsciiCase(const std::string& Left, const std::string& Right) {
  if (Left.size() != Right.size()) return false;
  for (std::size_t Index = 0; Index < Left.size(); ++Index) {
    auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; };
    if (Lower(Left[Index]) != Lower(Right[Index])) return false;
  }
  return true;
}

// A script argument as the native value that the parameter's kind asks for.
TKValue ArgumentValue(TKMemberKind Kind, const ICefv8Value& Argument) {
  if (IsOrdinalKind(Kind)) return TKValue::FromOrdinal(Kind, Argument.GetIntValue());
  if (Kind == TKMemberKind::Float) return TKValue::FromFloat(Argument.GetDoubleValue());
  if (IsTextKind(Kind)) return TKValue::FromText(Kind, Argument.GetStringValue());
  return TKValue();  // class, other: the parameter type's default
}

// A method's result as a script value; null (slot left empty) for class, other and none.
std::shared_ptr<ICefv8Value> ResultValue(const TKValue& Value) {
  if (Value.IsEmpty()) return nullptr;
  const TKMemberKind Kind = Value.Kind();
  // 64-bit values give their low 32 bits.
  if (IsOrdinalKind(Kind)) return ICefv8Value::CreateInt(Value.AsInteger());
  if (Kind == TKMemberKind::Float)
    return ICefv8Value::CreateDouble(static_cast<double>(Value.AsExtended()));
  if (IsTextKind(Kind)) return ICefv8Value::CreateString(Value.AsString());
  return nullptr;
}

}  // namespace

bool TKCJSHandle::Execute(const std::string& Name, const std::shared_ptr<ICefv8Value>&,
                          const TCefv8ValueArray& Arguments, std::shared_ptr<ICefv8Value>& RetVal,
                          std::string& Exception) {
  // Nothing may propagate into the engine: a refused argument answers "Error Parameters",
  // any other error raised by a conversion or by the invoked method answers false with the
  // error's message as the exception text.
  try {
    TFoundMember Found;
    if (!FindMember(Name, Found)) {
      Exception = "Have no member";
      return false;
    }
    if (Found.Type == TMemberType::Method) {
      if (Found.Method->ParamKinds.empty()) {
        CallMethod(*Found.Method, nullptr, RetVal);  // extra arguments are ignored
        return true;
      }
      if (Arguments.size() != Found.Method->ParamKinds.size()) {
        Exception = "Error Parameters";
        return false;
      }
      CallMethod(*Found.Method, &Arguments, RetVal);
      return true;
    }
    // Property and field reads convert like results do, so 64-bit values give their low
    // 32 bits and Unicode strings their text; class and other kinds leave the slot as it was.
    const TKValue Value = Found.Member->Read(FContainer->FProcessObject.Instance());
    if (auto Script = ResultValue(Value)) RetVal = std::move(Script);
    return true;
  } catch (const EKArgumentError&) {
    // Out of a narrower integer's range, or text too long for a character or short string.
    Exception = "Error Parameters";
  } catch (const std::exception& Error) {
    Exception = Error.what();
  } catch (...) {
    Exception = "Unknown error";
  }
  return false;
}

bool TKCJSHandle::FindMember(const std::string& Name, TFoundMember& Found) const {
  // The component is gone, or nothing is bound yet: no member answers.
  if (!FContainer || !FContainer->FTypeInfo) return false;
  const TKTypeInfo& Info = *FContainer->FTypeInfo;
  for (const TKMethodInfo& Method : Info.Methods())
    if (SameNameIgnoringAsciiCase(Method.Name, Name)) {
      Found = {TMemberType::Method, &Method, nullptr};
      return true;
    }
  for (const TKMemberInfo& Property : Info.Properties())
    if (SameNameIgnoringAsciiCase(Property.Name, Name)) {
      Found = {TMemberType::Property, nullptr, &Property};
      return true;
    }
  for (const TKMemberInfo& Field : Info.Fields())
    if (SameNameIgnoringAsciiCase(Field.Name, Name)) {
      Found = {TMemberType::Field, nullptr, &Field};
      return true;
    }
  return false;
}

void TKCJSHandle::CallMethod(const TKMethodInfo& Method, const TCefv8ValueArray* Arguments,
                             std::shared_ptr<ICefv8Value>& RetVal) const {
  RetVal.reset();
  std::vector<TKValue> Native;
  if (Arguments) {
    Native.reserve(Method.ParamKinds.size());
    for (std::size_t Index = 0; Index < Method.ParamKinds.size(); ++Index) {
      const auto& Argument = Index < Arguments->size() ? (*Arguments)[Index] : nullptr;
      Native.push_back(Argument ? ArgumentValue(Method.ParamKinds[Index], *Argument) : TKValue());
    }
  }
  // By-reference parameters are not served: such methods cannot be registered at all.
  RetVal = ResultValue(Method.Invoke(FContainer->FProcessObject.Instance(), Native));
}
