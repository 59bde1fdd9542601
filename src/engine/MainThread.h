// The main thread: the one that runs the program's start-up, its windows and the engine.
#pragma once

#include <functional>

// True on the thread that initialised the program (the thread of main()).
bool CefIsMainThread();

// Runs Work on the main thread and waits for it; directly when already there. An exception
// raised by Work is raised again in the caller. The main thread must be running the default
// GLib main context for a call from another thread to finish.
void CefRunOnMainThread(const std::function<void()>& Work);
