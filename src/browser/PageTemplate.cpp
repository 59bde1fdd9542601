#include "browser/PageTemplate.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "browser/Utf8Text.h"

std::string ReadTemplate(const std::string& Path) {
  // A folder opens as a stream that reads as empty: it would give an empty page silently.
  std::error_code Ignored;
  if (std::filesystem::is_directory(Path, Ignored)) {
    throw std::runtime_error("Cannot open file \"" + Path + "\". " + std::strerror(EISDIR));
  }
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

namespace {

// Writes text with every CR LF, lone CR and lone LF as CR LF; pieces may split a CR LF.
class TLineBreakWriter {
 public:
  explicit TLineBreakWriter(std::string& Out) : FOut(Out) {}

  void Append(std::string_view Text) {
    const char* Start = Text.data();
    const char* const End = Start + Text.size();
    if (FAfterCR && Start < End && *Start == '\n') ++Start;
    FAfterCR = false;
    while (Start < End) {
      const char* Break = NextBreak(Start, End);
      FOut.append(Start, Break);
      if (Break == End) break;
      FOut.append("\r\n");
      Start = Break + 1;
      if (*Break == '\r') {
        if (Start == End)
          FAfterCR = true;
        else if (*Start == '\n')
          ++Start;
      }
    }
  }

  // Text that does not end with a line break gets one.
  void Finish() {
    if (!FOut.empty() && !FOut.ends_with("\r\n")) FOut.append("\r\n");
  }

 private:
  static const char* NextBreak(const char* Start, const char* End) {
    const auto Size = static_cast<std::size_t>(End - Start);
    const void* LF = std::memchr(Start, '\n', Size);
    const void* CR = std::memchr(Start, '\r', LF ? static_cast<const char*>(LF) - Start : Size);
    if (CR) return static_cast<const char*>(CR);
    return LF ? static_cast<const char*>(LF) : End;
  }

  std::string& FOut;
  bool FAfterCR = false;
};

}  // namespace

std::string NormalizeLineBreaks(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size() + Text.size() / 16 + 2);
  TLineBreakWriter Writer(Out);
  Writer.Append(Text);
  Writer.Finish();
  return Out;
}

std::string FillTemplate(std::string_view Template, const TKTPlaceholders& Values) {
  struct TSlot {
    std::size_t Position;
    const TKTPlaceholder* Placeholder;
  };
  std::vector<TSlot> Slots;
  std::size_t Size = Template.size();
  for (const TKTPlaceholder& Placeholder : Values) {
    const std::size_t Position = Template.find(Placeholder.Name);
    if (Position == std::string_view::npos) continue;
    Slots.push_back({Position, &Placeholder});
    Size += Placeholder.Write ? Placeholder.SizeHint : Placeholder.Value.size();
  }
  // Placeholders are brace-delimited names, so two different ones never overlap.
  std::sort(Slots.begin(), Slots.end(),
            [](const TSlot& A, const TSlot& B) { return A.Position < B.Position; });
  std::string Page;
  Page.reserve(Size + Size / 16 + 2);
  TLineBreakWriter Writer(Page);
  const TKTPieceSink Sink = [&Writer](std::string_view Piece) { Writer.Append(Piece); };
  std::size_t Start = 0;
  for (const TSlot& Slot : Slots) {
    Writer.Append(Template.substr(Start, Slot.Position - Start));
    if (Slot.Placeholder->Write) {
      Slot.Placeholder->Write(Sink);
    } else {
      Writer.Append(Slot.Placeholder->Value);
    }
    Start = Slot.Position + Slot.Placeholder->Name.size();
  }
  Writer.Append(Template.substr(Start));
  Writer.Finish();
  return Page;
}
