/*
 * Reads and writes the main window's size, maximised state, tree pane width, selected software and
 * last page as text values in the settings store. Reading goes through Stored and StoredNumber,
 * which turn a missing, unreadable or out-of-range value into an empty optional so the struct's
 * default stays. Writing goes through Store, which compares with the stored text first and deletes
 * the key for an empty value. Both directions pass the page through IsReopenablePage.
 */
#include "ui/WindowPlacement.h"

#include <charconv>
#include <cstdint>
#include <exception>

#include "base/DroppedError.h"
#include "base/KeyValueUtility.h"
#include "browser/CommandUrls.h"

namespace {

constexpr const char* WidthKey = "WindowWidth";
constexpr const char* HeightKey = "WindowHeight";
constexpr const char* MaximizedKey = "WindowMaximized";
constexpr const char* TreeWidthKey = "TreeWidth";
constexpr const char* SoftwareKey = "LastSoftwareID";
constexpr const char* PageKey = "LastPage";

// Larger than any screen: a bigger stored size is damage, not a wish.
constexpr int MaxPixels = 32767;

std::optional<std::string> Stored(const char* Key) {
  try {
    if (TKCRegistryKeyValue::HasKey(Key)) return TKCRegistryKeyValue::GetKeyValue(Key);
  } catch (const std::exception& Error) {
    // An unreadable settings file leaves every value at its default.
    NoteDropped("A window setting was not read", Error);
  }
  return std::nullopt;
}

std::optional<std::int64_t> StoredNumber(const char* Key, std::int64_t Low, std::int64_t High) {
  const std::optional<std::string> Text = Stored(Key);
  if (!Text) return std::nullopt;
  std::int64_t Value = 0;
  const char* End = Text->data() + Text->size();
  const auto [Stop, Error] = std::from_chars(Text->data(), End, Value);
  // from_chars must use up the whole text: "640x" stops at 'x' and is refused, as is "40000" for a
  // width (above MaxPixels), and a leading '+' or space does not parse.
  if (Error != std::errc() || Stop != End || Value < Low || Value > High) return std::nullopt;
  return Value;
}

void Store(const char* Key, const std::optional<std::string>& Value) {
  // An unchanged value is not written again; an empty Value with no key stored also compares
  // equal, so nothing is deleted.
  if (Stored(Key) == Value) return;
  if (Value)
    TKCRegistryKeyValue::SetKeyValue(Key, *Value, true);
  else
    TKCRegistryKeyValue::DeleteKey(Key);
}

}  // namespace

TKTWindowPlacement ReadWindowPlacement() {
  TKTWindowPlacement Placement;
  const auto Width = StoredNumber(WidthKey, 1, MaxPixels);
  const auto Height = StoredNumber(HeightKey, 1, MaxPixels);
  // The size is taken only as a pair: a valid width of 800 with no valid height leaves both at 0.
  if (Width && Height) {
    Placement.Width = static_cast<int>(*Width);
    Placement.Height = static_cast<int>(*Height);
  }
  // Any stored text other than exactly "False" reads as maximised.
  if (const auto Maximized = Stored(MaximizedKey)) Placement.Maximized = *Maximized != "False";
  Placement.TreeWidth = static_cast<int>(StoredNumber(TreeWidthKey, 1, MaxPixels).value_or(0));
  if (const auto ID = StoredNumber(SoftwareKey, 1, INT32_MAX))
    Placement.SoftwareID = static_cast<std::int32_t>(*ID);
  if (const auto Page = Stored(PageKey); Page && IsReopenablePage(*Page)) Placement.Page = *Page;
  return Placement;
}

void WriteWindowPlacement(const TKTWindowPlacement& Placement) {
  auto Number = [](int Value) -> std::optional<std::string> {
    // Zero or below, the "never stored" value, removes the key instead of writing "0".
    if (Value <= 0) return std::nullopt;
    return std::to_string(Value);
  };
  Store(WidthKey, Number(Placement.Width));
  Store(HeightKey, Number(Placement.Height));
  Store(MaximizedKey, std::string(Placement.Maximized ? "True" : "False"));
  Store(TreeWidthKey, Number(Placement.TreeWidth));
  Store(SoftwareKey, Placement.SoftwareID
                         ? std::optional<std::string>(std::to_string(*Placement.SoftwareID))
                         : std::nullopt);
  Store(PageKey, IsReopenablePage(Placement.Page) ? std::optional<std::string>(Placement.Page)
                                                  : std::nullopt);
}

bool IsReopenablePage(const std::string& Url) {
  for (const std::string_view Name : PageCommands) {
    const std::string Base = CommandUrl(std::string(Name));
    // Accepts the bare command address or it followed by a query, not a longer address sharing its
    // start: for a base "X", "X?id=3" passes and "Xy" does not.
    if (Url == Base || Url.starts_with(Base + "?")) return true;
  }
  return false;
}
