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
#include <memory>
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

// The one rule by which window tests wait for a page: it is there when its address, its ready
// state "complete", the absence of the latest mark MarkPage left (on the page before it), and
// the test's own Probe giving Expected all come from one script evaluation. Separate
// evaluations could each be answered by another document (the one being left, or a command's
// answer). Mark the page shown before whatever leads to the next one, so that even a page
// loaded again at the same address is told from the one it replaces.
void MarkPage(TChromium& Browser);
bool PageIs(TChromium& Browser, const std::string& Url, const std::string& Probe = "1",
            const std::string& Expected = "1");
bool WaitForPage(TChromium& Browser, const std::string& Url, const std::string& Probe = "1",
                 const std::string& Expected = "1", double Seconds = 15.0);
// Whether Browser still shows the document MarkPage marked last, at Url, complete, with Probe
// giving Expected: the same one evaluation, for a page that must stay.
bool MarkedPageIs(TChromium& Browser, const std::string& Url, const std::string& Probe = "1",
                  const std::string& Expected = "1");
// What Browser shows (address, ready state, mark and text), for a failure's message.
std::string ShownPage(TChromium& Browser);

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

// The tests of the process's one main window (SharedMainForm): UiTest's fresh database, and
// the window's page waited for by the rule of WaitForPage.
class MainFormTest : public UiTest {
 protected:
  ~MainFormTest() override;
  void SetUp() override;
  void TearDown() override;
  // Runs after UiTest's set-up, before the shared window is first made (settings it reads).
  virtual void BeforeWindow() {}

  // The value of Expression in the page shown, as text; "" when the page did not answer.
  std::string Eval(const std::string& Expression);
  void MarkPage();
  bool WaitForPage(const std::string& Url, const std::string& Probe = "1",
                   const std::string& Expected = "1", double Seconds = 15.0);
  bool MarkedPageIs(const std::string& Url, const std::string& Probe = "1",
                    const std::string& Expected = "1");
  // Marks the page shown, loads Url and waits for it; a fatal failure when it does not come.
  void Open(const std::string& Url);
  // Marks the page shown, runs Action (script) in it and waits for the new document at Url
  // (and Probe giving Expected there).
  bool RunAndWaitFor(const std::string& Action, const std::string& Url,
                     const std::string& Probe = "1", const std::string& Expected = "1");
  // Marks the page shown, sends the window the key and waits for the new document at Url.
  bool KeyAndWaitFor(guint Key, guint State, const std::string& Url);
  // What the view shows, for a failure's message.
  std::string ShownPage();
  // The message the window's status bar shows now.
  std::string StatusText();

  // A main window of the test's own, for the tests that close one or start one afresh: shown,
  // mapped and serving the pages (FOwn). After the test the shared window serves them again.
  TKwMainForm& OpenWindow();

  TKwMainForm* Form = nullptr;
  std::unique_ptr<TKwMainForm> FOwn;

 private:
  bool FOwnMade = false;
};
