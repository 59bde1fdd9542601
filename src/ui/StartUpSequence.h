// The window's life in its one order: created; shown once, which asks for the first page
// before it fills the tree (the web process starts on the page meanwhile); the first page's
// end, which counts the tree's open-item badges (counting reads every item, so it waits
// for the page); running; closed once. The window gives the steps, this keeps the order.
#pragma once

#include <functional>

class TKCStartUpSequence {
 public:
  struct TKTSteps {
    // The stored page, or the start page.
    std::function<void()> AskFirstPage;
    // The tree's rows; their badges wait (BadgesWait()) until the first page's end.
    std::function<void()> FillTree;
    // The software selected when the window last closed.
    std::function<void()> SelectStartSoftware;
    // The daily backup, at idle time once the page is on its way.
    std::function<void()> ScheduleDailyBackUp;
    // The tree's badges, at the end of the first page's load.
    std::function<void()> CountOpenItems;
    // What closing releases.
    std::function<void()> Close;
  };
  explicit TKCStartUpSequence(TKTSteps Steps);

  // At every show: the steps up to the first page run at the first only.
  void Shown();
  // At the end of every page load: the first after the show counts the badges.
  void LoadEnded();
  // Whether a tree filled now leaves its badges to the first page's end.
  bool BadgesWait() const { return FStage == TStage::WaitingForFirstPage; }
  // Runs Close the first time only.
  void Closed();

 private:
  enum class TStage { Created, WaitingForFirstPage, Running, Closed };
  TKTSteps FSteps;
  TStage FStage = TStage::Created;
};
