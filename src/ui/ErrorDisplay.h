// The application's error box and its error hook for repository result codes.
#pragma once

#include <cstdint>
#include <string>

// The message as shown: a full stop added when it does not already end with one.
std::string ErrorBoxText(const std::string& Message);
// A failed save, always explained: What ("The item was not saved") with the store's Reason,
// or with the code when the store gave none.
std::string StoreMessage(const std::string& Reason, const std::string& What, std::int32_t Code);
// Shows Message in a box captioned with the application title, with the error icon.
void ShowErrorMessage(const std::string& Message);
// Installs the error box as the display of errors raised in signal handlers and while the
// browser engine delivers work, so the program shows them and carries on. Idempotent.
void InstallErrorDisplay();
// Receives a non-zero repository code; shows StoreMessage (the repository's own reason)
// when it has one, and nothing otherwise.
void ErrorHook(std::int32_t Code, const std::string& StoreMessage = std::string());
