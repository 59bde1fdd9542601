// An owning, type-erased pointer to the object bound to a script extension: it deletes the
// object as its own class, and hands out the object as the exported class (the class whose
// type information the extension uses, the object's class or one of its ancestors).
#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>

class TKOwnedObject {
 public:
  TKOwnedObject() = default;

  template <class TExport, class T>
  static TKOwnedObject Make(std::unique_ptr<T> Object) {
    static_assert(std::is_base_of_v<TExport, T>, "the object is of the exported class");
    TKOwnedObject Result;
    Result.FClass = &typeid(TExport);
    T* Raw = Object.release();
    Result.FOwner = TOwner(Raw, [](void* Owned) { delete static_cast<T*>(Owned); });
    Result.FInstance = static_cast<TExport*>(Raw);
    return Result;
  }

  explicit operator bool() const { return FInstance != nullptr; }
  // The object as its exported class.
  void* Instance() const { return FInstance; }
  const std::type_info* ExportedClass() const { return FClass; }
  // The object when C is its exported class, otherwise null.
  template <class C>
  C* Get() const {
    return FClass && *FClass == typeid(C) ? static_cast<C*>(FInstance) : nullptr;
  }

 private:
  using TOwner = std::unique_ptr<void, void (*)(void*)>;
  static void NoDelete(void*) {}

  TOwner FOwner{nullptr, &NoDelete};
  void* FInstance = nullptr;
  const std::type_info* FClass = nullptr;
};
