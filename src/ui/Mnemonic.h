// Captions are written with "&" before their access key ("&File", "E&xit"); GTK marks it
// with "_".
#pragma once

#include <string>

// "&File" -> "_File"; "&&" -> "&"; a literal "_" is doubled so GTK shows it as is.
std::string MnemonicFromCaption(const std::string& Caption);
// The caption as plain text, for lists and accessible names: "&Keyboard shortcuts" ->
// "Keyboard shortcuts", "&&" -> "&"; trailing blanks and colons go.
std::string PlainCaption(const std::string& Caption);
