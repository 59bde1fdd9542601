#include <glib.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/PumpHook.h"
#include "support/FakeEngine.h"

namespace {

// Looks of the main loop without blocking, as the program's loop makes them.
void Iterate(int Times) {
  for (int I = 0; I < Times; ++I) g_main_context_iteration(nullptr, FALSE);
}

class PumpHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPumpHook();
    // Drain whatever earlier tests left in the context.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
  void TearDown() override {
    while (CefBrowserCount() > 0) CefBrowserCountDecrement();
    CefSetErrorDisplay(nullptr);
  }
  TInstalledFakeEngine Engine;
};

TEST_F(PumpHookTest, RunsOnePassPerLookWhileWorkWaits) {
  CefBrowserCountIncrement();
  Engine->Pending = 3;
  const auto Before = PumpHookPassCount();
  Iterate(2);
  EXPECT_EQ(Engine->Passes, 2);
  Iterate(4);
  // The third pass took the last piece of work; idle looks run none.
  EXPECT_EQ(Engine->Passes, 3);
  EXPECT_EQ(PumpHookPassCount() - Before, 3u);
}

TEST_F(PumpHookTest, RunsNoPassWithoutABrowser) {
  Engine->Pending = 3;
  Iterate(3);
  EXPECT_EQ(Engine->Passes, 0);
  EXPECT_FALSE(PumpHookPeekMessage());
}

TEST_F(PumpHookTest, RunsNoPassAfterTheLastBrowserIsGone) {
  CefBrowserCountIncrement();
  CefBrowserCountIncrement();
  Engine->Pending = 10;
  Iterate(1);
  CefBrowserCountDecrement();
  Iterate(1);
  EXPECT_EQ(Engine->Passes, 2);
  CefBrowserCountDecrement();
  Iterate(3);
  EXPECT_EQ(Engine->Passes, 2);
  EXPECT_TRUE(CefEngineLoaded());
}

TEST_F(PumpHookTest, RunsNoPassOnAWorkerThread) {
  CefBrowserCountIncrement();
  Engine->Pending = 3;
  bool WorkerLooked = false;
  // The main thread is not iterating, so the worker can take the default context.
  std::thread Worker([&] {
    for (int I = 0; I < 3; ++I) g_main_context_iteration(nullptr, FALSE);
    WorkerLooked = !PumpHookPeekMessage();
  });
  Worker.join();
  EXPECT_TRUE(WorkerLooked);
  EXPECT_EQ(Engine->Passes, 0);
  Iterate(1);
  EXPECT_EQ(Engine->Passes, 1);
}

TEST(PumpHookNoEngineTest, RunsNoPassBeforeTheEngineStarts) {
  InstallPumpHook();
  CefShutdown();
  CefBrowserCountIncrement();
  const auto Before = PumpHookPassCount();
  Iterate(3);
  EXPECT_FALSE(PumpHookPeekMessage());
  DoEngineMessageLoopWork();  // does nothing without an engine
  EXPECT_EQ(PumpHookPassCount(), Before);
  EXPECT_FALSE(CefEngineLoaded());
  CefBrowserCountDecrement();
}

// A pass that runs a nested main loop (as a modal dialog does) sees further passes inside it.
TEST_F(PumpHookTest, NestedLoopInAPassRunsPassesToo) {
  CefBrowserCountIncrement();
  Engine->Pending = 4;
  std::vector<int> Depths;
  GMainLoop* Nested = g_main_loop_new(nullptr, FALSE);
  Engine->OnPass = [&] {
    Depths.push_back(g_main_depth());
    if (Depths.size() == 1) {
      // Quits once the rest of the work is done, from inside the nested loop.
      g_idle_add(
          [](gpointer Data) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(Data));
            return G_SOURCE_REMOVE;
          },
          Nested);
      g_main_loop_run(Nested);
    }
  };
  Iterate(1);
  g_main_loop_unref(Nested);
  ASSERT_EQ(Engine->Passes, 4);
  // The outer pass ran at depth 1, the three nested ones inside the nested loop's dispatch.
  EXPECT_EQ(Depths[0], 1);
  EXPECT_EQ(Depths[1], 2);
  EXPECT_EQ(Depths[3], 2);
}

TEST_F(PumpHookTest, AnErrorOfAPassGoesToTheErrorDisplay) {
  CefBrowserCountIncrement();
  Engine->Pending = 1;
  std::vector<std::string> Shown;
  CefSetErrorDisplay([&](const std::string& Message) { Shown.push_back(Message); });
  Engine->OnPass = [] { throw std::runtime_error("pass failed"); };
  Iterate(2);
  EXPECT_EQ(Engine->Passes, 1);
  EXPECT_EQ(Shown, std::vector<std::string>{"pass failed"});
}

TEST(BrowserCountTest, CountsAtomicallyFromManyThreads) {
  const auto Start = CefBrowserCount();
  std::vector<std::thread> Threads;
  for (int T = 0; T < 4; ++T)
    Threads.emplace_back([] {
      for (int I = 0; I < 10000; ++I) {
        CefBrowserCountIncrement();
        CefBrowserCountDecrement();
      }
      CefBrowserCountIncrement();
    });
  for (auto& Thread : Threads) Thread.join();
  EXPECT_EQ(CefBrowserCount(), Start + 4);
  for (int T = 0; T < 4; ++T) CefBrowserCountDecrement();
}

}  // namespace
