// Captions are written with "&" before their access key ("&File", "E&xit"); GTK marks it
// with "_".
#pragma once

#include <string>

// "&File" -> "_File"; "&&" -> "&"; a literal "_" is doubled so GTK shows it as is.
std::string MnemonicFromCaption(const std::string& Caption);
