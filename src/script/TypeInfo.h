// Run-time type information for the classes that page script may reach: per class its bare
// name and three ordered lists (methods, fields, properties). Each list holds the class's own
// members in declaration (registration) order followed by each ancestor's, nearest first;
// nothing is merged, so an overloaded or redeclared name stands once per registration.
//
// A class is described once, next to it, with a builder:
//
//   const TKTypeInfoOf<TDemo>& TDemoTypeInfo() {
//     static const auto Info = TKTypeInfoBuilder<TDemo>("TDemo")
//                                  .Method("Add", &TDemo::Add)
//                                  .Field("FCount", &TDemo::FCount)
//                                  .Property("Count", &TDemo::GetCount)
//                                  .Ancestor(TBaseTypeInfo())
//                                  .Build();
//     return Info;
//   }
//
// Member kinds follow MemberKind.h. Methods take parameters by value, by const reference or
// by rvalue reference: by-reference (out) parameters are not served, so a method with one
// does not register (compile-time error).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "script/Value.h"

// An instance pointer always points to an object of the described class itself.
using TKInvoke = std::function<TKValue(void* Instance, const std::vector<TKValue>& Args)>;
using TKRead = std::function<TKValue(void* Instance)>;

struct TKMethodInfo {
  std::string Name;
  std::vector<TKMemberKind> ParamKinds;
  std::optional<TKMemberKind> ResultKind;  // none for a method without result
  // Args may be shorter than the parameter list (an empty list when no arguments were
  // given): unfilled places, and empty values, pass the parameter type's default. The result
  // is empty for a method without result.
  TKInvoke Invoke;
};

// A field, or a property (read through its reader).
struct TKMemberInfo {
  std::string Name;
  TKMemberKind Kind;
  TKRead Read;
};

class TKTypeInfo {
 public:
  // The bare class name.
  const std::string& Name() const { return FName; }
  const std::vector<TKMethodInfo>& Methods() const { return FMethods; }
  const std::vector<TKMemberInfo>& Fields() const { return FFields; }
  const std::vector<TKMemberInfo>& Properties() const { return FProperties; }
  const std::type_info& ClassType() const { return *FClass; }

 protected:
  TKTypeInfo(std::string Name, const std::type_info& Class)
      : FName(std::move(Name)), FClass(&Class) {}

 private:
  template <class T>
  friend class TKTypeInfoBuilder;

  std::string FName;
  const std::type_info* FClass;
  std::vector<TKMethodInfo> FMethods;
  std::vector<TKMemberInfo> FFields;
  std::vector<TKMemberInfo> FProperties;
};

// The type information of class T; the typed handle lets callers bind objects safely.
template <class T>
class TKTypeInfoOf : public TKTypeInfo {
 public:
  explicit TKTypeInfoOf(std::string Name) : TKTypeInfo(std::move(Name), typeid(T)) {}
};

namespace script_detail {

template <class F>
struct TMethodTraits;
template <class R, class C, class... A>
struct TMethodTraits<R (C::*)(A...)> {
  using TClass = C;
  using TResult = R;
  using TArgs = std::tuple<A...>;
};
template <class R, class C, class... A>
struct TMethodTraits<R (C::*)(A...) const> : TMethodTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct TMethodTraits<R (C::*)(A...) noexcept> : TMethodTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct TMethodTraits<R (C::*)(A...) const noexcept> : TMethodTraits<R (C::*)(A...)> {};
// Static (class) methods: the instance is not used.
template <class R, class... A>
struct TMethodTraits<R (*)(A...)> {
  using TClass = void;
  using TResult = R;
  using TArgs = std::tuple<A...>;
};
template <class R, class... A>
struct TMethodTraits<R (*)(A...) noexcept> : TMethodTraits<R (*)(A...)> {};

template <class A>
constexpr bool IsOutParameter =
    std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;

inline const TKValue& ArgAt(const std::vector<TKValue>& Args, std::size_t Index) {
  static const TKValue Empty;
  return Index < Args.size() ? Args[Index] : Empty;
}

template <class R, class Tuple>
struct TInvoker;
template <class R, class... A>
struct TInvoker<R, std::tuple<A...>> {
  static_assert(!(IsOutParameter<A> || ...), "by-reference (out) parameters are not served");

  template <class Call>
  static TKValue Run(const Call& Target, const std::vector<TKValue>& Args) {
    return RunIndexed(Target, Args, std::index_sequence_for<A...>{});
  }

  template <class Call, std::size_t... I>
  static TKValue RunIndexed(const Call& Target, const std::vector<TKValue>& Args,
                            std::index_sequence<I...>) {
    // Braced initialisation converts the arguments in order, all before the call, so a
    // refused argument stops the call before the method runs.
    std::tuple<std::remove_cvref_t<A>...> Native{
        FromValue<std::remove_cvref_t<A>>(ArgAt(Args, I))...};
    if constexpr (std::is_void_v<R>) {
      Target(static_cast<std::remove_cvref_t<A>&&>(std::get<I>(Native))...);
      return TKValue();
    } else {
      return ToValue<std::remove_cvref_t<R>>(
          Target(static_cast<std::remove_cvref_t<A>&&>(std::get<I>(Native))...));
    }
  }
};

template <class Tuple>
struct TKinds;
template <class... A>
struct TKinds<std::tuple<A...>> {
  static std::vector<TKMemberKind> Get() { return {KindOf<A>()...}; }
};

template <class T>
T& InstanceOf(void* Instance) {
  if (!Instance) throw std::invalid_argument("No object to read or call");
  return *static_cast<T*>(Instance);
}

}  // namespace script_detail

template <class T>
class TKTypeInfoBuilder {
 public:
  explicit TKTypeInfoBuilder(std::string Name) : FInfo(std::move(Name)) {}

  // A member function of T (or of a base of T), or a static function.
  template <class F>
  TKTypeInfoBuilder& Method(std::string Name, F Function) {
    using TTraits = script_detail::TMethodTraits<F>;
    using TCall = script_detail::TInvoker<typename TTraits::TResult, typename TTraits::TArgs>;
    TKMethodInfo Info{std::move(Name), script_detail::TKinds<typename TTraits::TArgs>::Get(),
                      std::nullopt, nullptr};
    if constexpr (!std::is_void_v<typename TTraits::TResult>)
      Info.ResultKind = KindOf<typename TTraits::TResult>();
    if constexpr (std::is_void_v<typename TTraits::TClass>) {
      Info.Invoke = [Function](void*, const std::vector<TKValue>& Args) {
        return TCall::Run(Function, Args);
      };
    } else {
      static_assert(std::is_base_of_v<typename TTraits::TClass, T>,
                    "a method of the class or of one of its bases");
      Info.Invoke = [Function](void* Instance, const std::vector<TKValue>& Args) {
        T& Object = script_detail::InstanceOf<T>(Instance);
        return TCall::Run(
            [&](auto&&... Native) -> decltype(auto) {
              return (Object.*Function)(std::forward<decltype(Native)>(Native)...);
            },
            Args);
      };
    }
    FInfo.FMethods.push_back(std::move(Info));
    return *this;
  }

  template <class R, class C>
  requires(!std::is_function_v<R>) TKTypeInfoBuilder& Field(std::string Name, R C::*Member) {
    FInfo.FFields.push_back(DataMember(std::move(Name), Member));
    return *this;
  }

  // A property read straight from a field.
  template <class R, class C>
  requires(!std::is_function_v<R>) TKTypeInfoBuilder& Property(std::string Name, R C::*Member) {
    FInfo.FProperties.push_back(DataMember(std::move(Name), Member));
    return *this;
  }

  // A property read through a reader method without parameters.
  template <class F>
  requires std::is_member_function_pointer_v<F> TKTypeInfoBuilder& Property(std::string Name,
                                                                            F Reader) {
    using TTraits = script_detail::TMethodTraits<F>;
    static_assert(std::tuple_size_v<typename TTraits::TArgs> == 0, "a reader takes nothing");
    static_assert(std::is_base_of_v<typename TTraits::TClass, T>);
    using TResult = std::remove_cvref_t<typename TTraits::TResult>;
    FInfo.FProperties.push_back({std::move(Name), KindOf<TResult>(), [Reader](void* Instance) {
                                   return ToValue<TResult>(
                                       (script_detail::InstanceOf<T>(Instance).*Reader)());
                                 }});
    return *this;
  }

  // The parent class's members, listed after the class's own whenever they are registered.
  template <class TBase>
  TKTypeInfoBuilder& Ancestor(const TKTypeInfoOf<TBase>& Base) {
    static_assert(std::is_base_of_v<TBase, T> && !std::is_same_v<TBase, T>);
    FAncestor = &Base;
    FToAncestor = [](void* Instance) -> void* {
      return Instance ? static_cast<TBase*>(static_cast<T*>(Instance)) : nullptr;
    };
    return *this;
  }

  TKTypeInfoOf<T> Build() const {
    TKTypeInfoOf<T> Result = FInfo;
    if (FAncestor) {
      const auto Cast = FToAncestor;
      for (const TKMethodInfo& Inherited : FAncestor->Methods()) {
        TKMethodInfo Method = Inherited;
        Method.Invoke = [Cast, Invoke = Inherited.Invoke](void* Instance,
                                                          const std::vector<TKValue>& Args) {
          return Invoke(Cast(Instance), Args);
        };
        Result.FMethods.push_back(std::move(Method));
      }
      AppendInherited(Result.FFields, FAncestor->Fields(), Cast);
      AppendInherited(Result.FProperties, FAncestor->Properties(), Cast);
    }
    return Result;
  }

 private:
  template <class R, class C>
  static TKMemberInfo DataMember(std::string Name, R C::*Member) {
    static_assert(std::is_base_of_v<C, T>);
    return {std::move(Name), KindOf<R>(), [Member](void* Instance) {
              return ToValue<std::remove_cv_t<R>>(script_detail::InstanceOf<T>(Instance).*Member);
            }};
  }

  static void AppendInherited(std::vector<TKMemberInfo>& Members,
                              const std::vector<TKMemberInfo>& Inherited, void* (*Cast)(void*)) {
    for (const TKMemberInfo& Member : Inherited)
      Members.push_back({Member.Name, Member.Kind, [Cast, Read = Member.Read](void* Instance) {
                           return Read(Cast(Instance));
                         }});
  }

  TKTypeInfoOf<T> FInfo;
  const TKTypeInfo* FAncestor = nullptr;
  void* (*FToAncestor)(void*) = nullptr;
};
