// The main thread's identity and the marshalling of work onto it.
#include "engine/MainThread.h"

#include <glib.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// Static initialisation runs on the thread of main(), before any other thread exists.
const std::thread::id MainThreadId = std::this_thread::get_id();

struct TMarshalledCall {
  const std::function<void()>* Work;
  std::exception_ptr Error;
  std::mutex Lock;
  std::condition_variable Done;
  bool Finished = false;
};

gboolean RunMarshalledCall(gpointer Data) {
  auto* Call = static_cast<TMarshalledCall*>(Data);
  try {
    (*Call->Work)();
  } catch (...) {
    Call->Error = std::current_exception();
  }
  // Notify under the lock: the waiter owns Call and frees it as soon as it sees Finished.
  std::lock_guard<std::mutex> Guard(Call->Lock);
  Call->Finished = true;
  Call->Done.notify_one();
  return G_SOURCE_REMOVE;
}

}  // namespace

bool CefIsMainThread() {
  return std::this_thread::get_id() == MainThreadId;
}

void CefRunOnMainThread(const std::function<void()>& Work) {
  if (CefIsMainThread()) {
    Work();
    return;
  }
  // A source attached to the default context rather than g_main_context_invoke: invoke runs
  // the function on the calling thread whenever it can acquire the context, which is not the
  // main thread.
  TMarshalledCall Call;
  Call.Work = &Work;
  GSource* Source = g_idle_source_new();
  g_source_set_priority(Source, G_PRIORITY_HIGH);
  g_source_set_callback(Source, RunMarshalledCall, &Call, nullptr);
  g_source_attach(Source, g_main_context_default());
  g_source_unref(Source);
  {
    std::unique_lock<std::mutex> Guard(Call.Lock);
    Call.Done.wait(Guard, [&Call] { return Call.Finished; });
  }
  if (Call.Error) std::rethrow_exception(Call.Error);
}
