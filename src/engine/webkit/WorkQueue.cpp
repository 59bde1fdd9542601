#include "engine/webkit/WorkQueue.h"

#include <exception>
#include <utility>

#include "engine/Engine.h"

void TEngineWorkQueue::Push(std::function<void()> Work) {
  FItems.push_back(std::move(Work));
}

void TEngineWorkQueue::RunPending() {
  // Items queued during the pass wait for the next one: a pass does a bounded amount of work.
  for (std::size_t Remaining = FItems.size(); Remaining > 0 && !FItems.empty(); --Remaining) {
    std::function<void()> Work = std::move(FItems.front());
    FItems.pop_front();
    try {
      Work();
    } catch (const std::exception& E) {
      CefShowError(E.what());
    } catch (...) {
      CefShowError("Unknown error in the browser engine's work");
    }
  }
}
