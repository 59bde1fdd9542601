// The window's life in its one order: created; shown once, which asks for the first page
// before it fills the tree (the web process starts on the page meanwhile); the first page's
// end, after which, once the main loop is idle, the tree's open-item badges are counted and
// the daily backup and the search index are asked for (counting reads every item, a backup
// copies the file and the index reads every text: none may delay the first page); running;
// closed once. The window gives the steps, this keeps the order.
#pragma once

#include <sigc++/trackable.h>

#include <functional>

class TKCStartUpSequence : public sigc::trackable {
 public:
  struct TKTSteps {
    // The stored page, or the start page.
    std::function<void()> AskFirstPage;
    // The tree's rows; their badges wait (BadgesWait()) until the first page's end.
    std::function<void()> FillTree;
    // The software selected when the window last closed.
    std::function<void()> SelectStartSoftware;
    // The tree's badges, after the first page.
    std::function<void()> CountOpenItems;
    // The daily backup, after the badges.
    std::function<void()> ScheduleDailyBackUp;
    // The search index, taken from the cache or built off the main thread, last.
    std::function<void()> PrepareSearch;
    // What closing releases.
    std::function<void()> Close;
  };
  explicit TKCStartUpSequence(TKTSteps Steps);

  // At every show: the steps up to the first page run at the first only.
  void Shown();
  // At the end of every page load: the first after the show leaves the rest of the start to
  // the next idle moment.
  void LoadEnded();
  // Whether a tree filled now leaves its badges to the first page's end.
  bool BadgesWait() const { return FStage == TStage::WaitingForFirstPage; }
  // Runs Close the first time only.
  void Closed();

 private:
  void AfterFirstPage();

  enum class TStage { Created, WaitingForFirstPage, Running, Closed };
  TKTSteps FSteps;
  TStage FStage = TStage::Created;
};
