// The browser component: one web view showing only the program's two schemes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"

typedef struct _GtkWidget GtkWidget;

class TChromium : public ICefScriptHost {
 public:
  TChromium();
  ~TChromium() override;
  TChromium(const TChromium&) = delete;
  TChromium& operator=(const TChromium&) = delete;

  // The view, to be packed by the window that shows it.
  GtkWidget* Widget() const;
  // Loads URL into the main frame.
  void Load(const std::string& Url);
  // Shows Html as the page at BaseUrl (one of the program's schemes), for text the program
  // has read itself.
  void LoadHtml(const std::string& Html, const std::string& BaseUrl);
  // Whether the page's keyboard focus is in a text field: keys that the field uses are then
  // its own.
  bool EditingText() const;
  // Whether a form the page shows holds text typed and not yet sent.
  bool HoldsTypedText() const;
  // Runs script in the main frame.
  void ExecuteJavaScript(const std::string& Code, const std::string& ScriptUrl,
                         int StartLine) override;
  // The URL of the page shown, for tests and diagnostics.
  std::string CurrentUrl() const;
  // Through the pages visited in this view; nothing happens where there is no page to go to.
  void GoBack();
  void GoForward();
  // Loads the page shown again (from the program, not from a cache).
  void Reload();

  // Events, delivered in the engine's work passes on the main thread.
  std::function<TCefRetval()> OnBeforeMenu;
  std::function<TCefRetval(const std::string& Message)> OnJsAlert;
  // A page's confirm(): RV_HANDLED with Confirmed set answers it; RV_CONTINUE leaves the
  // question to the component's own box.
  std::function<TCefRetval(const std::string& Message, bool& Confirmed)> OnJsConfirm;
  std::function<TCefRetval(const std::string& Message, const std::string& Source, int Line)>
      OnConsoleMessage;
  // A load has ended, with its page shown or failed.
  std::function<void()> OnLoadEnd;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
