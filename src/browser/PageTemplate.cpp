/*
 * Turns template files into page text. ReadTemplate loads a file, drops a UTF-8 byte-order mark,
 * sanitises the bytes and normalises the line breaks. FillTemplate then splices placeholder values
 * in at their first positions. NormalizeLineBreaks and FillTemplate both pass their text through
 * one TKTPageWriter, so the CR LF rule is applied in the same pass, and Finish ends non-empty
 * output with CR LF.
 */
#include "browser/PageTemplate.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/Utf8Text.h"
#include "browser/PageWriter.h"

std::string ReadTemplate(const std::string& Path) {
  // A folder opens as a stream that reads as empty: it would give an empty page silently.
  std::error_code Ignored;
  // The error code is ignored: a path that cannot be examined falls through to the open below and
  // fails there.
  if (std::filesystem::is_directory(Path, Ignored)) {
    throw std::runtime_error("Cannot open file \"" + Path + "\". " + std::strerror(EISDIR));
  }
  std::ifstream File(Path, std::ios::binary);
  if (!File) {
    throw std::runtime_error("Cannot open file \"" + Path + "\". " + std::strerror(errno));
  }
  std::ostringstream Bytes;
  Bytes << File.rdbuf();
  // Only bad() counts as a read failure here.
  if (File.bad()) throw std::runtime_error("Cannot read file \"" + Path + "\".");
  std::string_view Text = Bytes.view();
  if (Text.starts_with("\xEF\xBB\xBF")) Text.remove_prefix(3);
  return NormalizeLineBreaks(Utf8Sanitize(Text));
}

std::string NormalizeLineBreaks(std::string_view Text) {
  std::string Out;
  // A sixteenth is added because lone CRs and LFs widen to two bytes, plus 2 for the CR LF that
  // Finish may append; for example, 1600 bytes reserve 1702.
  Out.reserve(Text.size() + Text.size() / 16 + 2);
  TKTPageWriter Writer(Out);
  Writer.AppendText(Text);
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
    // Only the first occurrence is used. A placeholder absent from the template adds nothing, and
    // its Write is never called.
    const std::size_t Position = Template.find(Placeholder.Name);
    if (Position == std::string_view::npos) continue;
    Slots.push_back({Position, &Placeholder});
    // A Write-based value has not been built yet, so its SizeHint stands in for its length in the
    // reservation.
    Size += Placeholder.Write ? Placeholder.SizeHint : Placeholder.Value.size();
  }
  // Placeholders are brace-delimited names, so two different ones never overlap.
  std::sort(Slots.begin(), Slots.end(),
            [](const TSlot& A, const TSlot& B) { return A.Position < B.Position; });
  std::string Page;
  Page.reserve(Size + Size / 16 + 2);
  TKTPageWriter Writer(Page);
  std::size_t Start = 0;
  // Each step copies the template text between the previous placeholder's end and this one's
  // start, then the value.
  for (const TSlot& Slot : Slots) {
    Writer.AppendText(Template.substr(Start, Slot.Position - Start));
    if (Slot.Placeholder->Write) {
      Slot.Placeholder->Write(Writer);
    } else {
      Writer.AppendText(Slot.Placeholder->Value);
    }
    Start = Slot.Position + Slot.Placeholder->Name.size();
  }
  // The template text after the last placeholder, or the whole template when none was found.
  Writer.AppendText(Template.substr(Start));
  Writer.Finish();
  return Page;
}
