/*
 * Converts "&" captions to GTK's "_" form and to plain text, each in one pass that reads a doubled
 * "&" as one literal "&".
 */
#include "ui/Mnemonic.h"

std::string MnemonicFromCaption(const std::string& Caption) {
  std::string Result;
  Result.reserve(Caption.size() + 1);
  for (std::size_t I = 0; I < Caption.size(); ++I) {
    char C = Caption[I];
    if (C == '&') {
      if (I + 1 < Caption.size() && Caption[I + 1] == '&') {
        Result += '&';
        ++I;
      } else {
        Result += '_';
      }
    } else if (C == '_') {
      Result += "__";
    } else {
      Result += C;
    }
  }
  return Result;
}

std::string PlainCaption(const std::string& Caption) {
  std::string Text;
  for (std::size_t I = 0; I < Caption.size(); ++I) {
    // A lone "&" at the very end has no character after it and is kept; MnemonicFromCaption turns
    // that same lone "&" into "_".
    if (Caption[I] == '&' && I + 1 < Caption.size()) ++I;
    Text += Caption[I];
  }
  while (!Text.empty() && (Text.back() == ' ' || Text.back() == ':')) Text.pop_back();
  return Text;
}
