// Script extensions in WebKit pages: the extension text becomes a user script in which each
// "native function" declaration is a script function that calls the native handler through a
// synchronous request to the adapter's internal scheme. Here: the translation and the small
// text protocol of those calls (no WebKit).
#pragma once

#include <memory>
#include <string>

#include "engine/Engine.h"

// The adapter's internal scheme for native calls from page script.
inline constexpr const char* ExtensionCallScheme = "ordwell-ext";

// The extension text as page script: each native function declaration replaced by a function
// that forwards its arguments to the native handler of extension Name. Declarations inside
// string literals and comments stay as they are.
std::string TranslateExtensionCode(const std::string& Name, const std::string& Code);

// One native call as the page sent it.
struct TExtensionCall {
  std::string Extension;
  std::string Function;
  TCefv8ValueArray Arguments;
};

// Reads a call from the URL of an internal-scheme request; false when it is not one.
bool ParseExtensionCall(const std::string& Url, TExtensionCall& Call);

// One script value as text: a kind letter and the payload ("i3", "d2.5", "sHello", "b1", "n",
// "u"). An absent value is "u" (undefined).
std::string EncodeScriptValue(const std::shared_ptr<ICefv8Value>& Value);
std::shared_ptr<ICefv8Value> DecodeScriptValue(const std::string& Text);

// The answer to a call: "1" and the value when handled, "0" and the exception text otherwise.
std::string ExtensionCallAnswer(bool Handled, const std::shared_ptr<ICefv8Value>& RetVal,
                                const std::string& Exception);
