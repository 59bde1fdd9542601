/*
 * The accelerator text is split at blanks and each word is parsed with GTK's parser. A key press
 * matches when its lower-case key and its modifiers, reduced to GTK's default mask, equal one of
 * the parsed keys.
 */
#include "ui/KeyList.h"

#include <gtk/gtk.h>

#include <sstream>

std::vector<TKTKey> ParseKeys(const std::string& Keys) {
  std::vector<TKTKey> List;
  std::istringstream Words(Keys);
  std::string Word;
  while (Words >> Word) {
    guint Key = 0;
    GdkModifierType Modifiers{};
    gtk_accelerator_parse(Word.c_str(), &Key, &Modifiers);
    // A key of 0 means the word did not parse.
    if (Key != 0) List.emplace_back(Key, static_cast<Gdk::ModifierType>(Modifiers));
  }
  return List;
}

bool IsOneOfKeys(const std::string& Keys, guint Key, guint Modifiers) {
  // Lower-casing lets "N" with Shift match "<Control><Shift>n"; the mask drops lock modifiers such
  // as Caps Lock.
  const TKTKey Pressed(
      gdk_keyval_to_lower(Key),
      static_cast<Gdk::ModifierType>(Modifiers & gtk_accelerator_get_default_mod_mask()));
  for (const TKTKey& Own : ParseKeys(Keys)) {
    if (Own == Pressed) return true;
  }
  return false;
}
