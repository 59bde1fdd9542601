// Classes exported to page script by the script bridge's tests.
#pragma once

#include <cstdint>
#include <string>

#include "script/TypeInfo.h"

// Two integer parameters, a method without any, and a field and a property of each kind.
class TDemo {
 public:
  int Add(int A, int B) { return A + B; }
  void Clear() {
    FCount = 0;
    FTitle.clear();
  }
  int FCount = 3;
  std::u16string FTitle = u"Hello";
};

inline const TKTypeInfoOf<TDemo>& TDemoTypeInfo() {
  static const auto Info = TKTypeInfoBuilder<TDemo>("TDemo")
                               .Method("Add", &TDemo::Add)
                               .Method("Clear", &TDemo::Clear)
                               .Field("FCount", &TDemo::FCount)
                               .Field("FTitle", &TDemo::FTitle)
                               .Property("Count", &TDemo::FCount)
                               .Property("Title", &TDemo::FTitle)
                               .Build();
  return Info;
}
