// Waiting in a benchmark for what the main loop brings (a page's "load finished").
#pragma once

#include <functional>

// Runs the default main context until Done() holds or Seconds have passed; true when Done()
// holds. It sleeps between events as the program's own main loop does: polling without
// sleeping would take a core from the web process whose work is being timed.
bool PumpUntil(const std::function<bool()>& Done, double Seconds);
