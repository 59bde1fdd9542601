// A member's value as the script bridge sees it: a kind and a payload, read as a 32-bit
// integer, an ordinal, a floating-point number or text; and the conversions between such
// values and the C++ types of MemberKind.h.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "script/MemberKind.h"

// A value read in a form that its kind does not have.
class EKInvalidCast : public std::runtime_error {
 public:
  EKInvalidCast() : std::runtime_error("Invalid type cast") {}
};

// An argument that does not fit its parameter's C++ type (out of an integer's range, a text
// too long for a character or a short string). The call is refused before the method runs.
class EKArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TKValue {
 public:
  // The empty value: no result, or an argument place left unfilled.
  TKValue() = default;
  // Integer, 64-bit integer, enumeration and set values: the ordinal (a set's integer form;
  // an unsigned 64-bit value is carried as its two's complement bits).
  static TKValue FromOrdinal(TKMemberKind Kind, std::int64_t Ordinal);
  static TKValue FromFloat(long double Value);
  // Character and string values: the text in UTF-8.
  static TKValue FromText(TKMemberKind Kind, std::string Text);
  // Class and other values carry their kind alone.
  static TKValue OfKind(TKMemberKind Kind);

  bool IsEmpty() const { return FEmpty; }
  TKMemberKind Kind() const { return FKind; }

  // The low 32 bits of the ordinal, as a signed integer.
  std::int32_t AsInteger() const;
  std::int64_t AsOrdinal() const;
  // Floats, and the ordinal kinds widened.
  long double AsExtended() const;
  // Character and string kinds.
  const std::string& AsString() const;

 private:
  bool FEmpty = true;
  TKMemberKind FKind = TKMemberKind::Other;
  std::int64_t FOrdinal = 0;
  long double FFloat = 0;
  std::string FText;
};

// Text forms of the character and string types (all text of the bridge is UTF-8). A char is
// one Latin-1 code point; a char16_t one UTF-16 code unit outside the surrogates. Text that
// is not exactly one such character raises EKArgumentError.
std::string CharToText(char Value);
char TextToChar(const std::string& Text);
std::string WCharToText(char16_t Value);
char16_t TextToWChar(const std::string& Text);
std::u16string Utf8ToUtf16(const std::string& Text);
std::string Utf16ToUtf8(const std::u16string& Text);
std::wstring Utf8ToWide(const std::string& Text);
std::string WideToUtf8(const std::wstring& Text);

// A native value as a TKValue of its kind.
template <class T>
TKValue ToValue(const T& Value) {
  constexpr TKMemberKind Kind = KindOf<T>();
  if constexpr (std::is_same_v<T, bool>) {
    return TKValue::FromOrdinal(Kind, Value ? 1 : 0);
  } else if constexpr (Kind == TKMemberKind::Integer || Kind == TKMemberKind::Int64) {
    return TKValue::FromOrdinal(Kind, static_cast<std::int64_t>(Value));
  } else if constexpr (Kind == TKMemberKind::Enumeration) {
    return TKValue::FromOrdinal(
        Kind, static_cast<std::int64_t>(static_cast<std::underlying_type_t<T>>(Value)));
  } else if constexpr (Kind == TKMemberKind::Set) {
    return TKValue::FromOrdinal(Kind, Value.ToInteger());
  } else if constexpr (Kind == TKMemberKind::Float) {
    return TKValue::FromFloat(Value);
  } else if constexpr (Kind == TKMemberKind::Char) {
    return TKValue::FromText(Kind, CharToText(Value));
  } else if constexpr (Kind == TKMemberKind::WChar) {
    return TKValue::FromText(Kind, WCharToText(Value));
  } else if constexpr (Kind == TKMemberKind::ShortString) {
    return TKValue::FromText(Kind, Value.Text);
  } else if constexpr (Kind == TKMemberKind::AnsiString) {
    return TKValue::FromText(Kind, Value);
  } else if constexpr (Kind == TKMemberKind::WideString) {
    return TKValue::FromText(Kind, WideToUtf8(Value));
  } else if constexpr (Kind == TKMemberKind::UnicodeString) {
    return TKValue::FromText(Kind, Utf16ToUtf8(Value));
  } else {
    return TKValue::OfKind(Kind);
  }
}

namespace script_detail {
template <class T>
T CheckedOrdinal(std::int64_t Ordinal) {
  if (!std::in_range<T>(Ordinal)) throw EKArgumentError("Integer argument out of range");
  return static_cast<T>(Ordinal);
}
}  // namespace script_detail

// A TKValue as the C++ type T of a parameter. An empty value gives T's default (zero, no
// object, empty); so do the class and other kinds, which never carry a payload.
template <class T>
T FromValue(const TKValue& Value) {
  constexpr TKMemberKind Kind = KindOf<T>();
  if (Value.IsEmpty()) return T{};
  if constexpr (std::is_same_v<T, bool>) {
    const std::int64_t Ordinal = Value.AsOrdinal();
    if (Ordinal != 0 && Ordinal != 1) throw EKArgumentError("Boolean argument out of range");
    return Ordinal == 1;
  } else if constexpr (Kind == TKMemberKind::Integer || Kind == TKMemberKind::Int64) {
    return script_detail::CheckedOrdinal<T>(Value.AsOrdinal());
  } else if constexpr (Kind == TKMemberKind::Enumeration) {
    return static_cast<T>(
        script_detail::CheckedOrdinal<std::underlying_type_t<T>>(Value.AsOrdinal()));
  } else if constexpr (Kind == TKMemberKind::Set) {
    const std::int64_t Ordinal = Value.AsOrdinal();
    if (!std::in_range<std::int32_t>(Ordinal) && !std::in_range<std::uint32_t>(Ordinal))
      throw EKArgumentError("Set argument out of range");
    return T::FromInteger(static_cast<std::uint32_t>(Ordinal));
  } else if constexpr (Kind == TKMemberKind::Float) {
    return static_cast<T>(Value.AsExtended());
  } else if constexpr (Kind == TKMemberKind::Char) {
    return TextToChar(Value.AsString());
  } else if constexpr (Kind == TKMemberKind::WChar) {
    return TextToWChar(Value.AsString());
  } else if constexpr (Kind == TKMemberKind::ShortString) {
    if (Value.AsString().size() > TKShortString::MaxLength)
      throw EKArgumentError("Text too long for a short string");
    return TKShortString{Value.AsString()};
  } else if constexpr (Kind == TKMemberKind::AnsiString) {
    return Value.AsString();
  } else if constexpr (Kind == TKMemberKind::WideString) {
    return Utf8ToWide(Value.AsString());
  } else if constexpr (Kind == TKMemberKind::UnicodeString) {
    return Utf8ToUtf16(Value.AsString());
  } else {
    return T{};
  }
}
