// What WebKit brings (scheme requests, script dialogs, console messages, extension calls) waits
// here until a pass of the engine's work delivers it to the program. Main thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>

class TEngineWorkQueue {
 public:
  void Push(std::function<void()> Work);
  bool Empty() const { return FItems.empty(); }
  std::size_t Size() const { return FItems.size(); }
  // Delivers the items waiting when the pass starts. Each item leaves the queue before it runs,
  // so a pass nested in it (a modal dialog) goes on with the next item and nothing runs twice.
  // Errors of an item are shown through the error display and stop nothing else.
  void RunPending();

 private:
  std::deque<std::function<void()>> FItems;
};
