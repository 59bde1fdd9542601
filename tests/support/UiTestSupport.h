// What the window and dialog tests share: a private settings and data folder for the
// process, a fresh real database per test, the real WebKit engine, one main window for the
// process, and hooks that answer message boxes, file-save dialogs and modal forms in place of
// a person.
#pragma once

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/records/DataType.h"
#include "support/Files.h"
#include "support/GuiEvents.h"
#include "ui/Prompts.h"

class TChromium;
class TKwMainForm;

// The first mapped message box, or null.
Gtk::MessageDialog* ShownMessageBox();
// Until the connection is cut, every real message box that shows is handed to Answer, which
// closes it as a person would.
sigc::connection AnswerMessageBoxes(std::function<void(Gtk::MessageDialog& Box)> Answer);

// The process's one main window, as the program has (its schemes are registered once): made,
// titled "Ordwell" and shown on first use, which waits until it is mapped and fails the test
// (fatally) when it is not; destroyed when the tests end.
TKwMainForm& SharedMainForm();

// Shows the start page in Form and waits until its load has ended, so that no earlier page's
// end (which moves the tree's selection to that page's software) comes later.
void ShowStartPage(TKwMainForm& Form);

// The value of Expression in Browser's page, as text; "" when no answer came within Seconds.
// Other console messages meanwhile go on to the handler installed before, which is restored.
std::string EvalInPage(TChromium& Browser, const std::string& Expression, double Seconds = 3.0);

// A fresh database per test; the prompt hooks record every question and give the queued
// answers (OK, Yes, or the first queued file name).
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::int32_t AddSoftware(const std::string& Name, TKTStatus Status = stWaiting);
  std::int32_t AddVersion(std::int32_t SoftwareID, const std::string& VersionString,
                          const std::string& VersionName, TKTStatus Status = stWaiting);
  std::int32_t AddItem(std::int32_t SoftwareID, std::int32_t VersionID,
                       const std::string& SortDescription, TKTItemType ItemType = itNeed);
  TKTSoftwares Softwares();
  // Makes every later write fail: the repositories now use a read-only connection.
  void BreakWrites();

  // The folder of this test's database, with a trailing "/".
  std::string FFolder;
  std::vector<TKTMessageBoxRequest> FBoxes;
  std::deque<int> FBoxAnswers;
  std::vector<TKTSaveDialogRequest> FSaveDialogs;
  std::deque<std::optional<std::string>> FSaveAnswers;
  std::vector<TKTOpenDialogRequest> FOpenDialogs;
  std::deque<std::optional<std::string>> FOpenAnswers;
  // Answers the next modal form; unset means close it with cancel.
  std::function<int(Gtk::Dialog&)> FModal;
  int FModalCount = 0;
};
