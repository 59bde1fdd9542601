// Every question the window asks a person goes through here: message boxes, the file-save
// dialog and modal dialogs. Each has a replaceable hook so that tests can answer it.
#pragma once

#include <gtkmm/dialog.h>
#include <gtkmm/messagedialog.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

// The caption of the program's message boxes and of the main window.
inline constexpr const char* ApplicationTitle = "Ordwell";

struct TKTMessageBoxRequest {
  // Not an aggregate: the button labels below stay optional for every caller.
  TKTMessageBoxRequest(std::string AText = {}, std::string ACaption = {},
                       Gtk::MessageType AType = Gtk::MESSAGE_INFO,
                       Gtk::ButtonsType AButtons = Gtk::BUTTONS_OK)
      : Text(std::move(AText)), Caption(std::move(ACaption)), Type(AType), Buttons(AButtons) {}

  std::string Text;
  std::string Caption;
  Gtk::MessageType Type = Gtk::MESSAGE_INFO;
  Gtk::ButtonsType Buttons = Gtk::BUTTONS_OK;
  // With Yes/No buttons: the buttons' own words (with "_" before the access key) when set,
  // No first and the default, as a question about losing work is asked.
  std::string YesLabel;
  std::string NoLabel;
};

struct TKTSaveDialogRequest {
  // Not an aggregate: the choice below stays optional for every caller.
  TKTSaveDialogRequest(std::string ATitle = {}, std::string AFileName = {},
                       std::string AFilterName = {}, std::string AFilterPattern = {},
                       std::string ADefaultExt = {})
      : Title(std::move(ATitle)),
        FileName(std::move(AFileName)),
        FilterName(std::move(AFilterName)),
        FilterPattern(std::move(AFilterPattern)),
        DefaultExt(std::move(ADefaultExt)) {}

  std::string Title;
  std::string FileName;
  std::string FilterName;
  std::string FilterPattern;
  // Appended (with a dot) to a chosen name that has no extension.
  std::string DefaultExt;
  // When set, a check box of the dialog with this caption; it starts as *Chosen, and *Chosen
  // is what it shows when the dialog is accepted (a choice made with the file, so that
  // cancelling the dialog cancels both).
  std::string Choice;
  bool* Chosen = nullptr;
};

struct TKTOpenDialogRequest {
  std::string Title;
  std::string FilterName;
  std::string FilterPattern;
  // Chooses a folder (created in the dialog when needed) instead of a file; no filter.
  bool Folder = false;
};

// Answer: a Gtk::ResponseType (RESPONSE_OK, RESPONSE_YES, RESPONSE_NO, ...).
using TKTMessageBoxHook = std::function<int(const TKTMessageBoxRequest& Request)>;
// Answer: the chosen file name, or nothing when the dialog was cancelled.
using TKTSaveDialogHook =
    std::function<std::optional<std::string>(const TKTSaveDialogRequest& Request)>;
// Answer: the chosen existing file, or nothing when the dialog was cancelled.
using TKTOpenDialogHook =
    std::function<std::optional<std::string>(const TKTOpenDialogRequest& Request)>;
// Runs a modal dialog to its end; answer: its response.
using TKTModalHook = std::function<int(Gtk::Dialog& Dialog)>;

// An empty hook restores the real dialog.
void SetMessageBoxHook(TKTMessageBoxHook Hook);
void SetSaveDialogHook(TKTSaveDialogHook Hook);
void SetModalHook(TKTModalHook Hook);
void SetOpenDialogHook(TKTOpenDialogHook Hook);

int ShowMessageBox(const TKTMessageBoxRequest& Request);
// Asks Text with a question box (Yes/No, or OK/Cancel); true only for Yes or OK. Escape and
// the close box answer neither, and so count as No, as does any other answer.
bool Confirm(const std::string& Text, const std::string& Caption,
             Gtk::ButtonsType Buttons = Gtk::BUTTONS_YES_NO);
// Asks Text with two buttons named after what they do: true only for ProceedLabel's; Escape,
// the close box and KeepLabel's button (the default) answer No.
bool Confirm(const std::string& Text, const std::string& Caption, const std::string& KeepLabel,
             const std::string& ProceedLabel);
// A plain message with an OK button and the application title as caption.
void ShowMessage(const std::string& Text);
std::optional<std::string> ShowSaveDialog(const TKTSaveDialogRequest& Request);
std::optional<std::string> ShowOpenDialog(const TKTOpenDialogRequest& Request);
// Runs Dialog modally; the close box and Escape count as cancel (2).
int RunModal(Gtk::Dialog& Dialog);

// The name with DefaultExt added when it has no extension of its own.
std::string AddDefaultExt(const std::string& FileName, const std::string& DefaultExt);
