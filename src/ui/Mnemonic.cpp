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
