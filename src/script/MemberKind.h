// The kinds of exported members (fields, properties, method parameters and results), and
// which C++ type gives which kind. Script conversions are keyed by kind only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

enum class TKMemberKind {
  Integer,        // signed and unsigned 8, 16 and 32-bit integers
  Int64,          // signed and unsigned 64-bit integers
  Enumeration,    // enumerations (scoped or not) and bool
  Set,            // TKSet<E>
  Float,          // float, double, long double
  Char,           // char: one 8-bit character (Latin-1 code point as text)
  WChar,          // char16_t: one UTF-16 code unit
  ShortString,    // TKShortString: at most 255 bytes
  AnsiString,     // std::string (UTF-8, the system code page here)
  WideString,     // std::wstring
  UnicodeString,  // std::u16string
  Class,          // a pointer to a class type
  Other           // everything else (containers, records, functions, other pointers, ...)
};

// A set of enumeration values whose ordinals lie in 0..31. Its integer form, used in every
// script conversion, has bit i set when the member with ordinal i is in the set.
template <class E>
class TKSet {
  static_assert(std::is_enum_v<E>, "a set holds values of an enumeration");

 public:
  TKSet() = default;
  TKSet(std::initializer_list<E> Members) {
    for (E Member : Members) Include(Member);
  }
  static TKSet FromInteger(std::uint32_t Bits) {
    TKSet Result;
    Result.FBits = Bits;
    return Result;
  }
  std::uint32_t ToInteger() const { return FBits; }
  void Include(E Member) { FBits |= Bit(Member); }
  void Exclude(E Member) { FBits &= ~Bit(Member); }
  bool Contains(E Member) const { return (FBits & Bit(Member)) != 0; }
  bool operator==(const TKSet&) const = default;

 private:
  static std::uint32_t Bit(E Member) {
    return std::uint32_t{1} << static_cast<std::uint32_t>(Member);
  }
  std::uint32_t FBits = 0;
};

// A counted 8-bit string of at most 255 bytes; a longer text does not convert into one.
struct TKShortString {
  static constexpr std::size_t MaxLength = 255;
  std::string Text;
  bool operator==(const TKShortString&) const = default;
};

template <class T>
struct TKIsSet : std::false_type {};
template <class E>
struct TKIsSet<TKSet<E>> : std::true_type {};

// The kind of a member of C++ type T (references and cv-qualifiers removed).
template <class T>
constexpr TKMemberKind KindOf() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool>)
    return TKMemberKind::Enumeration;
  else if constexpr (std::is_same_v<U, char>)
    return TKMemberKind::Char;
  else if constexpr (std::is_same_v<U, char16_t>)
    return TKMemberKind::WChar;
  else if constexpr (std::is_same_v<U, wchar_t> || std::is_same_v<U, char8_t> ||
                     std::is_same_v<U, char32_t>)
    return TKMemberKind::Other;
  else if constexpr (std::is_integral_v<U> && sizeof(U) <= 4)
    return TKMemberKind::Integer;
  else if constexpr (std::is_integral_v<U> && sizeof(U) == 8)
    return TKMemberKind::Int64;
  else if constexpr (std::is_enum_v<U>)
    return TKMemberKind::Enumeration;
  else if constexpr (TKIsSet<U>::value)
    return TKMemberKind::Set;
  else if constexpr (std::is_floating_point_v<U>)
    return TKMemberKind::Float;
  else if constexpr (std::is_same_v<U, TKShortString>)
    return TKMemberKind::ShortString;
  else if constexpr (std::is_same_v<U, std::string>)
    return TKMemberKind::AnsiString;
  else if constexpr (std::is_same_v<U, std::wstring>)
    return TKMemberKind::WideString;
  else if constexpr (std::is_same_v<U, std::u16string>)
    return TKMemberKind::UnicodeString;
  else if constexpr (std::is_pointer_v<U> && std::is_class_v<std::remove_pointer_t<U>>)
    return TKMemberKind::Class;
  else
    return TKMemberKind::Other;
}

// Kinds whose values are read as text.
constexpr bool IsTextKind(TKMemberKind Kind) {
  switch (Kind) {
    case TKMemberKind::Char:
    case TKMemberKind::WChar:
    case TKMemberKind::ShortString:
    case TKMemberKind::AnsiString:
    case TKMemberKind::WideString:
    case TKMemberKind::UnicodeString:
      return true;
    default:
      return false;
  }
}

// Kinds whose values are read as an ordinal (their integer form).
constexpr bool IsOrdinalKind(TKMemberKind Kind) {
  return Kind == TKMemberKind::Integer || Kind == TKMemberKind::Int64 ||
         Kind == TKMemberKind::Enumeration || Kind == TKMemberKind::Set;
}
