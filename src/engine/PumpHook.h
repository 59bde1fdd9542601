// Drives the engine's work from the main thread's GLib main loop: before each look for the
// next event, while a browser exists and the engine is started, one pass of the engine's
// pending work runs. Nested loops (modal dialogs) run passes too.
#pragma once

#include <cstdint>

// Attaches the hook's source to the default main context; once per process (later calls do
// nothing). Call it from the main thread at start-up.
void InstallPumpHook();

// The number of live browser components; changed atomically from any thread.
void CefBrowserCountIncrement();
void CefBrowserCountDecrement();
std::int32_t CefBrowserCount();

// One look: runs DoEngineMessageLoopWork when a browser exists, the caller is the main thread
// and the engine is started; otherwise does nothing. True when a pass ran.
bool PumpHookPeekMessage();

// One pass of the engine's work when the engine is started; otherwise nothing.
void DoEngineMessageLoopWork();

// Passes run by the hook since the process started, for tests and diagnostics.
std::uint64_t PumpHookPassCount();
