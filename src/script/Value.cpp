/*
 * Builds script-bridge values and converts text between UTF-8, UTF-16 and 32-bit code points.
 * Every factory goes through OfKind, which clears the empty flag and sets the kind; the factory
 * then fills one payload field. The readers check the empty flag and the kind before returning a
 * payload, and throw EKInvalidCast when they do not match. The text helpers pass through GLib's
 * converters, which turn invalid input into std::runtime_error.
 */
#include "script/Value.h"

#include <glib.h>

#include <memory>

#include "base/GLibPtr.h"

TKValue TKValue::FromOrdinal(TKMemberKind Kind, std::int64_t Ordinal) {
  // Starting from OfKind leaves the value non-empty; only a default-constructed TKValue is empty.
  TKValue Result = OfKind(Kind);
  Result.FOrdinal = Ordinal;
  return Result;
}

TKValue TKValue::FromFloat(long double Value) {
  TKValue Result = OfKind(TKMemberKind::Float);
  Result.FFloat = Value;
  return Result;
}

TKValue TKValue::FromText(TKMemberKind Kind, std::string Text) {
  TKValue Result = OfKind(Kind);
  Result.FText = std::move(Text);
  return Result;
}

TKValue TKValue::OfKind(TKMemberKind Kind) {
  TKValue Result;
  Result.FEmpty = false;
  Result.FKind = Kind;
  return Result;
}

std::int32_t TKValue::AsInteger() const {
  // Converting to uint32_t keeps the low 32 bits modulo 2^32, so the signed result wraps: ordinal
  // 4294967295 gives -1, and 0x100000005 gives 5.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(AsOrdinal()));
}

std::int64_t TKValue::AsOrdinal() const {
  // A Float value is refused here; only empty values and non-ordinal kinds throw.
  if (FEmpty || !IsOrdinalKind(FKind)) throw EKInvalidCast();
  return FOrdinal;
}

long double TKValue::AsExtended() const {
  // Every other case goes through AsOrdinal, so an ordinal 3 gives 3.0, and an empty or text value
  // throws EKInvalidCast.
  if (!FEmpty && FKind == TKMemberKind::Float) return FFloat;
  return static_cast<long double>(AsOrdinal());
}

const std::string& TKValue::AsString() const {
  if (FEmpty || !IsTextKind(FKind)) throw EKInvalidCast();
  return FText;
}

namespace {

// One of GLib's converters (UTF-8, UTF-16, UCS-4), its output as a string of TResult.
template <class TResult, class TIn, class TOut>
TResult ConvertText(TOut* (*Converter)(const TIn*, glong, glong*, glong*, GError**),
                    const TIn* Data, std::size_t Size) {
  GError* RawError = nullptr;
  glong Count = 0;
  // Size counts input units: bytes for UTF-8, code units otherwise. Count receives the number of
  // output units written, and the input count is not asked for.
  TGBufferPtr<TOut> Buffer(Converter(Data, static_cast<glong>(Size), nullptr, &Count, &RawError));
  // RawError is taken into Error before the check so that its message can be given to the
  // exception.
  const TGErrorPtr Error(RawError);
  // A null buffer means GLib rejected the input.
  if (!Buffer) throw std::runtime_error(Error ? Error->message : "Invalid text");
  // The output units have the width of TResult's character type; for example, the 2 bytes of "é"
  // give one char32_t.
  return TResult(reinterpret_cast<const typename TResult::value_type*>(Buffer.get()),
                 static_cast<std::size_t>(Count));
}

// The code points of UTF-8 text.
std::u32string Utf8ToUtf32(const std::string& Text) {
  return ConvertText<std::u32string>(&g_utf8_to_ucs4, Text.data(), Text.size());
}

std::string Utf32ToUtf8(const std::u32string& Text) {
  return ConvertText<std::string>(&g_ucs4_to_utf8, reinterpret_cast<const gunichar*>(Text.data()),
                                  Text.size());
}

}  // namespace

std::string CharToText(char Value) {
  // Going through unsigned char keeps byte 0xE9 as U+00E9 rather than a negative value, and its
  // UTF-8 form is two bytes.
  return Utf32ToUtf8(std::u32string(1, static_cast<char32_t>(static_cast<unsigned char>(Value))));
}

char TextToChar(const std::string& Text) {
  const std::u32string CodePoints = Utf8ToUtf32(Text);
  // Empty text, "ab" and "€" (U+20AC) are all refused.
  if (CodePoints.size() != 1 || CodePoints[0] > 0xFF)
    throw EKArgumentError("Text is not one 8-bit character");
  return static_cast<char>(static_cast<unsigned char>(CodePoints[0]));
}

std::string WCharToText(char16_t Value) {
  return Utf16ToUtf8(std::u16string(1, Value));
}

char16_t TextToWChar(const std::string& Text) {
  const std::u16string Units = Utf8ToUtf16(Text);
  // A character outside the BMP, such as U+1F600, becomes a surrogate pair of two units and is
  // refused.
  if (Units.size() != 1) throw EKArgumentError("Text is not one 16-bit character");
  return Units[0];
}

std::u16string Utf8ToUtf16(const std::string& Text) {
  return ConvertText<std::u16string>(&g_utf8_to_utf16, Text.data(), Text.size());
}

std::string Utf16ToUtf8(const std::u16string& Text) {
  return ConvertText<std::string>(&g_utf16_to_utf8, reinterpret_cast<const gunichar2*>(Text.data()),
                                  Text.size());
}

// wchar_t holds a code point on this platform.
static_assert(sizeof(wchar_t) == sizeof(char32_t));

std::wstring Utf8ToWide(const std::string& Text) {
  const std::u32string CodePoints = Utf8ToUtf32(Text);
  // The elements are copied one by one; the static_assert ensures that each code point fits.
  return std::wstring(CodePoints.begin(), CodePoints.end());
}

std::string WideToUtf8(const std::wstring& Text) {
  return Utf32ToUtf8(std::u32string(Text.begin(), Text.end()));
}
