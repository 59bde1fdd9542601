#include "browser/PageTemplate.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "browser/Utf8Text.h"

std::string ReadTemplate(const std::string& Path) {
  std::ifstream File(Path, std::ios::binary);
  if (!File) {
    throw std::runtime_error("Cannot open file \"" + Path + "\". " + std::strerror(errno));
  }
  std::ostringstream Bytes;
  Bytes << File.rdbuf();
  if (File.bad()) throw std::runtime_error("Cannot read file \"" + Path + "\".");
  std::string_view Text = Bytes.view();
  if (Text.starts_with("\xEF\xBB\xBF")) Text.remove_prefix(3);
  return NormalizeLineBreaks(Utf8Sanitize(Text));
}

std::string NormalizeLineBreaks(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size() + Text.size() / 16 + 2);
  std::size_t Start = 0;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    if (C != '\r' && C != '\n') continue;
    Out.append(Text.substr(Start, I - Start));
    Out.append("\r\n");
    if (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
    Start = I + 1;
  }
  Out.append(Text.substr(Start));
  if (!Out.empty() && !Out.ends_with("\r\n")) Out.append("\r\n");
  return Out;
}

std::string FillTemplate(std::string_view Template, const TKTPlaceholders& Values) {
  struct TSlot {
    std::size_t Position;
    std::size_t Length;
    const std::string* Value;
  };
  std::vector<TSlot> Slots;
  std::size_t Size = Template.size();
  for (const auto& [Name, Value] : Values) {
    const std::size_t Position = Template.find(Name);
    if (Position == std::string_view::npos) continue;
    Slots.push_back({Position, Name.size(), &Value});
    Size += Value.size();
  }
  // Placeholders are brace-delimited names, so two different ones never overlap.
  std::sort(Slots.begin(), Slots.end(),
            [](const TSlot& A, const TSlot& B) { return A.Position < B.Position; });
  std::string Page;
  Page.reserve(Size);
  std::size_t Start = 0;
  for (const TSlot& Slot : Slots) {
    Page.append(Template.substr(Start, Slot.Position - Start));
    Page.append(*Slot.Value);
    Start = Slot.Position + Slot.Length;
  }
  Page.append(Template.substr(Start));
  return NormalizeLineBreaks(Page);
}
