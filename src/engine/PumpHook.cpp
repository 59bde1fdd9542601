// The pump hook as a GLib source. prepare() runs on every iteration of every main loop of the
// thread that iterates the default context, nested loops included. The pass itself runs in
// dispatch(): GLib forbids running a main loop inside prepare() or check(), and a pass may open
// a modal dialog.
#include "engine/PumpHook.h"

#include <glib.h>

#include <atomic>
#include <exception>

#include "engine/Engine.h"
#include "engine/MainThread.h"

namespace {

std::atomic<std::int32_t> BrowserCount{0};
std::atomic<std::uint64_t> PassCount{0};
bool Installed = false;

// The conditions of a look: a browser exists, the caller is the main thread, the engine is
// started. Cheapest test first.
bool LookMayRunWork() {
  return BrowserCount.load(std::memory_order_relaxed) > 0 && CefIsMainThread() && CefEngineLoaded();
}

// The source wakes the loop only when the engine has work, so an idle program sleeps.
bool WorkWaiting() {
  return LookMayRunWork() && CefEngine().HasPendingWork();
}

gboolean HookPrepare(GSource*, gint* Timeout) {
  *Timeout = -1;
  return WorkWaiting();
}

gboolean HookCheck(GSource*) {
  return WorkWaiting();
}

gboolean HookDispatch(GSource*, GSourceFunc, gpointer) {
  // An exception must not unwind through GLib's C frames.
  try {
    PumpHookPeekMessage();
  } catch (const std::exception& E) {
    CefShowError(E.what());
  } catch (...) {
    CefShowError("Unknown error in the browser engine's work");
  }
  return G_SOURCE_CONTINUE;
}

GSourceFuncs HookFuncs = {HookPrepare, HookCheck, HookDispatch, nullptr, nullptr, nullptr};

}  // namespace

void InstallPumpHook() {
  if (Installed) return;
  Installed = true;
  GSource* Source = g_source_new(&HookFuncs, sizeof(GSource));
  g_source_set_priority(Source, G_MININT);
  // Passes must run inside nested loops started by a pass (modal dialogs).
  g_source_set_can_recurse(Source, TRUE);
  g_source_set_name(Source, "Ordwell engine pump");
  g_source_attach(Source, g_main_context_default());
  // The context keeps the source for the life of the process.
  g_source_unref(Source);
}

void CefBrowserCountIncrement() {
  BrowserCount.fetch_add(1);
}

void CefBrowserCountDecrement() {
  BrowserCount.fetch_sub(1);
}

std::int32_t CefBrowserCount() {
  return BrowserCount.load();
}

bool PumpHookPeekMessage() {
  if (!LookMayRunWork()) return false;
  PassCount.fetch_add(1);
  DoEngineMessageLoopWork();
  return true;
}

void DoEngineMessageLoopWork() {
  if (CefEngineLoaded()) CefEngine().DoMessageLoopWork();
}

std::uint64_t PumpHookPassCount() {
  return PassCount.load();
}
