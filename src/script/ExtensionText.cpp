#include "script/ExtensionText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

const char* const LineBreak = "\n\r ";

// A method's declaration; parameters are named A, B, C and so on in order.
void AppendNativeFunction(std::string& Text, const TKMethodInfo& Method) {
  Text += LineBreak;
  Text += "native function " + Method.Name + "(";
  const std::size_t Count = Method.ParamKinds.size();
  for (std::size_t Index = 0; Index < Count; ++Index) {
    Text += ' ';
    Text += static_cast<char>('A' + Index);
    if (Index + 1 < Count) Text += ',';
  }
  Text += ");";
}

// A variable and, for the kinds that carry a value, its assignment.
void AppendVariable(std::string& Text, const TKMemberInfo& Member, void* Instance) {
  Text += LineBreak;
  Text += "var " + Member.Name + ";";
  const TKMemberKind Kind = Member.Kind;
  if (Kind == TKMemberKind::Other) return;
  std::string Value;
  if (IsOrdinalKind(Kind)) {
    // 64-bit values give their low 32 bits; sets their integer form.
    Value = std::to_string(Member.Read(Instance).AsInteger());
  } else if (Kind == TKMemberKind::Float) {
    Value = FormatFixed2(Member.Read(Instance).AsExtended());
  } else if (IsTextKind(Kind)) {
    Value = "\"" + ScriptStringBody(Member.Read(Instance).AsString()) + "\"";
  } else {
    Value = "{}";  // class: not read, whether or not it refers to an object
  }
  Text += LineBreak;
  Text += Member.Name + "=" + Value + ";";
}

}  // namespace

std::string BuildExtensionText(const TKTypeInfo& Info, void* Instance) {
  const std::string& Name = Info.Name();
  std::string Text = "var " + Name + "; if(!" + Name + ") " + Name + "={};";
  for (const TKMethodInfo& Method : Info.Methods()) AppendNativeFunction(Text, Method);
  for (const TKMemberInfo& Field : Info.Fields()) AppendVariable(Text, Field, Instance);
  for (const TKMemberInfo& Property : Info.Properties()) AppendVariable(Text, Property, Instance);
  return Text;
}

std::string ScriptStringBody(std::string_view Text) {
  std::string Body;
  Body.reserve(Text.size());
  for (std::size_t Index = 0; Index < Text.size(); ++Index) {
    const unsigned char Byte = static_cast<unsigned char>(Text[Index]);
    switch (Byte) {
      case '\\':
        Body += "\\\\";
        continue;
      case '"':
        Body += "\\\"";
        continue;
      case '\n':
        Body += "\\n";
        continue;
      case '\r':
        Body += "\\r";
        continue;
      case '\t':
        Body += "\\t";
        continue;
      case '\b':
        Body += "\\b";
        continue;
      case '\f':
        Body += "\\f";
        continue;
      case '\v':
        Body += "\\v";
        continue;
      default:
        break;
    }
    if (Byte < 0x20 || Byte == 0x7F) {
      char Escape[5];
      std::snprintf(Escape, sizeof Escape, "\\x%02X", Byte);
      Body += Escape;
      continue;
    }
    // U+2028 and U+2029 (E2 80 A8, E2 80 A9) end a line in script source.
    if (Byte == 0xE2 && Index + 2 < Text.size() &&
        static_cast<unsigned char>(Text[Index + 1]) == 0x80 &&
        (static_cast<unsigned char>(Text[Index + 2]) == 0xA8 ||
         static_cast<unsigned char>(Text[Index + 2]) == 0xA9)) {
      Body += static_cast<unsigned char>(Text[Index + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      Index += 2;
      continue;
    }
    Body += static_cast<char>(Byte);
  }
  return Body;
}

std::string FormatFixed2(long double Value) {
  // Not finite: the script's own names for these numbers, so the assignment stays valid.
  if (std::isnan(Value)) return "NaN";
  if (std::isinf(Value)) return Value > 0 ? "Infinity" : "-Infinity";
  // to_chars never consults the locale.
  char Buffer[8192];
  const auto Result =
      std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::fixed, 2);
  if (Result.ec != std::errc()) throw std::runtime_error("Float value cannot be written");
  return std::string(Buffer, Result.ptr);
}
