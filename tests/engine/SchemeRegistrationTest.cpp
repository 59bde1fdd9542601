/*
 * Tests how scheme handlers are registered with the engine and how they run. TRequest and
 * TProbeHandler play the engine's request and an application handler; TInstalledFakeEngine
 * supplies an engine whose registered factories are looked up by scheme name. Class and callback
 * factories must build a new handler for each Create, and the base handler declines every request.
 * For a handler whose SyncMainThread is true, CefSchemeHandlerForEngine puts a front in place that
 * runs its calls on the main thread. The front carries results and errors back to the calling
 * thread. AnswerOnWorker drives this by iterating the main loop while a worker thread calls the
 * handler.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "engine/MainThread.h"
#include "engine/SchemeRegistration.h"
#include "support/FakeEngine.h"

namespace {

class TRequest : public ICefRequest {
 public:
  explicit TRequest(std::string Url) : FUrl(std::move(Url)) {}
  std::string GetUrl() const override { return FUrl; }
  std::string GetMethod() const override { return "GET"; }
  std::shared_ptr<ICefPostData> GetPostData() const override { return nullptr; }

 private:
  std::string FUrl;
};

// Records where and how it was called; answers with its URL as the body.
class TProbeHandler : public TCefSchemeHandlerOwn {
 public:
  explicit TProbeHandler(bool SyncMainThread) : TCefSchemeHandlerOwn(SyncMainThread) {}
  bool ProcessRequest(const ICefRequest& Request, std::string& MimeType,
                      std::int32_t& ResponseLength) override {
    // Records the calling thread so tests can tell whether the front moved the call to the main
    // thread.
    OnMainThread = CefIsMainThread();
    if (Request.GetUrl().find("fail") != std::string::npos)
      throw std::runtime_error("handler failed");
    // A URL containing "nobody" is accepted without setting MimeType or ResponseLength, leaving
    // both as the caller passed them.
    if (Request.GetUrl().find("nobody") != std::string::npos) return true;
    FBody = Request.GetUrl();
    MimeType = "text/plain";
    ResponseLength = static_cast<std::int32_t>(FBody.size());
    return true;
  }
  bool ReadResponse(void* DataOut, std::int32_t BytesToRead, std::int32_t& BytesRead) override {
    ReadOnMainThread = CefIsMainThread();
    if (FBody.empty()) return true;  // leaves BytesRead as given
    // Copies at most BytesToRead. A 21-byte body read into a 64-byte buffer copies all 21 and
    // leaves the body empty.
    auto Count = std::min<std::size_t>(static_cast<std::size_t>(BytesToRead), FBody.size());
    std::memcpy(DataOut, FBody.data(), Count);
    // The sent bytes are dropped so a further read continues where this one stopped.
    FBody.erase(0, Count);
    BytesRead = static_cast<std::int32_t>(Count);
    return true;
  }
  bool OnMainThread = false;
  bool ReadOnMainThread = false;

 private:
  std::string FBody;
};

class SchemeRegistrationTest : public ::testing::Test {
 protected:
  TInstalledFakeEngine Engine;
};

TEST_F(SchemeRegistrationTest, ClassFactoryMakesANewHandlerPerRequest) {
  ASSERT_TRUE(RegisterSchemeClass<TProbeHandler>("files", "Res", false, false));
  auto Factory = Engine->Factory("files");
  TRequest Request("files://Res/a");
  auto First = Factory->Create("files", Request);
  auto Second = Factory->Create("files", Request);
  ASSERT_NE(First, nullptr);
  EXPECT_NE(First, Second);
  auto* Probe = dynamic_cast<TProbeHandler*>(First.get());
  ASSERT_NE(Probe, nullptr);
  EXPECT_FALSE(Probe->SyncMainThread());
  // The engine's reference is the only lasting one: releasing it frees the handler.
  std::weak_ptr<ICefSchemeHandler> Watch = First;
  First.reset();
  EXPECT_TRUE(Watch.expired());
}

TEST_F(SchemeRegistrationTest, CallbackFactoryPassesSyncMainThreadToTheCallback) {
  std::vector<bool> Flags;
  // The callback must receive true on each Create and return a distinct handler each time.
  ASSERT_TRUE(RegisterSchemeCallback("client", "Ordwell", false, true, [&](bool Sync) {
    Flags.push_back(Sync);
    return std::make_shared<TProbeHandler>(Sync);
  }));
  auto Factory = Engine->Factory("client");
  TRequest Request("client://Ordwell/x");
  auto A = Factory->Create("client", Request);
  auto B = Factory->Create("client", Request);
  EXPECT_EQ(Flags, (std::vector<bool>{true, true}));
  EXPECT_NE(A, B);
}

TEST_F(SchemeRegistrationTest, BaseHandlerHandlesNothingAndCancelMarksIt) {
  TCefSchemeHandlerOwn Base(false);
  TRequest Request("client://Ordwell/x");
  std::string Mime = "kept";
  // Length and Read hold preset values; the base declines both calls, and Mime is checked below to
  // be unchanged.
  std::int32_t Length = 5, Read = 3;
  char Buffer[4];
  EXPECT_FALSE(Base.ProcessRequest(Request, Mime, Length));
  EXPECT_FALSE(Base.ReadResponse(Buffer, 4, Read));
  EXPECT_EQ(Mime, "kept");
  EXPECT_FALSE(Base.Cancelled());
  Base.Cancel();
  EXPECT_TRUE(Base.Cancelled());
}

TEST(SchemeRegistrationNoEngineTest, RegistrationWithoutAnEngineRaisesAClearError) {
  CefShutdown();
  // With the engine shut down and no factory set, registration has no engine to reach and must
  // throw.
  CefSetEngineFactory(nullptr);
  try {
    RegisterSchemeClass<TProbeHandler>("files", "Res", false, false);
    FAIL() << "no error raised";
  } catch (const std::runtime_error& E) {
    EXPECT_NE(std::string(E.what()).find("no engine has been installed"), std::string::npos);
  }
  EXPECT_FALSE(CefEngineLoaded());
}

TEST(EngineStartTest, FactoryStartsTheEngineOnceOnFirstNeed) {
  CefShutdown();
  int Starts = 0;
  // Counts how often the factory runs, to show that two CefEngine calls start the engine only
  // once.
  CefSetEngineFactory([&] {
    ++Starts;
    return std::make_unique<TFakeEngine>();
  });
  EXPECT_FALSE(CefEngineLoaded());
  EXPECT_EQ(Starts, 0);
  TCefEngine& First = CefEngine();
  TCefEngine& Again = CefEngine();
  EXPECT_EQ(&First, &Again);
  EXPECT_EQ(Starts, 1);
  EXPECT_TRUE(CefEngineLoaded());
  CefShutdown();
  EXPECT_FALSE(CefEngineLoaded());
  CefSetEngineFactory(nullptr);
}

TEST(ErrorDisplayTest, ShowErrorReachesTheDisplayAndSurvivesItsFailure) {
  std::vector<std::string> Shown;
  CefSetErrorDisplay([&](const std::string& Message) { Shown.push_back(Message); });
  CefShowError("first");
  EXPECT_EQ(Shown, std::vector<std::string>{"first"});
  CefSetErrorDisplay([](const std::string&) { throw std::runtime_error("display broken"); });
  // An exception from the display itself must not escape CefShowError.
  EXPECT_NO_THROW(CefShowError("second"));
  CefSetErrorDisplay(nullptr);
  // With no display set, CefShowError must still not throw.
  EXPECT_NO_THROW(CefShowError("to the log"));
}

// The engine's side of one request, as a worker thread of an engine would make it.
struct TWorkerAnswer {
  // Each default is a distinct value, so a test can tell whether the handler path wrote that field
  // or left the engine's value. For example, Length 77 must become 0 in the "nobody" case.
  bool Handled = false;
  std::string Mime = "engine/default";
  std::int32_t Length = 77;
  std::int32_t LastRead = -5;
  std::string Error;
};

TWorkerAnswer AnswerOnWorker(const std::shared_ptr<ICefSchemeHandler>& Handler,
                             const std::string& Url) {
  TWorkerAnswer Answer;
  // Atomic because the worker writes it while the main thread reads it in the loop condition.
  std::atomic<bool> Done{false};
  std::thread Worker([&] {
    try {
      TRequest Request(Url);
      Answer.Handled = Handler->ProcessRequest(Request, Answer.Mime, Answer.Length);
      char Buffer[64];
      Handler->ReadResponse(Buffer, sizeof Buffer, Answer.LastRead);
    } catch (const std::exception& E) {
      Answer.Error = E.what();
    }
    Done = true;
    // Wakes a main loop that may be blocked in its iteration, so it returns and sees Done.
    g_main_context_wakeup(nullptr);
  });
  // The main thread runs its loop meanwhile, as the program does.
  while (!Done) g_main_context_iteration(nullptr, TRUE);
  // Joined only after Done, so Answer is complete before it is returned.
  Worker.join();
  return Answer;
}

TEST(SyncMainThreadTest, TrueRunsTheHandlerOnTheMainThreadAndCarriesResultsBack) {
  auto Probe = std::make_shared<TProbeHandler>(true);
  auto Front = CefSchemeHandlerForEngine(Probe);
  // A SyncMainThread handler is wrapped, so the engine gets a different object than the probe.
  EXPECT_NE(Front.get(), Probe.get());
  auto Answer = AnswerOnWorker(Front, "client://Ordwell/page");
  EXPECT_TRUE(Probe->OnMainThread);
  EXPECT_TRUE(Probe->ReadOnMainThread);
  EXPECT_TRUE(Answer.Handled);
  EXPECT_EQ(Answer.Mime, "text/plain");
  EXPECT_EQ(Answer.Length, 21);
  EXPECT_EQ(Answer.LastRead, 21);
}

TEST(SyncMainThreadTest, TrueStartsTheLengthAtZeroAndKeepsAnUnsetMimeType) {
  auto Probe = std::make_shared<TProbeHandler>(true);
  auto Answer = AnswerOnWorker(CefSchemeHandlerForEngine(Probe), "client://Ordwell/nobody");
  EXPECT_TRUE(Answer.Handled);
  EXPECT_EQ(Answer.Mime, "engine/default");
  // The front starts the length at 0, not at the engine's 77, while the unset MIME type keeps the
  // engine's value.
  EXPECT_EQ(Answer.Length, 0);
  // BytesRead starts with the engine's value, which the handler left alone.
  EXPECT_EQ(Answer.LastRead, -5);
}

TEST(SyncMainThreadTest, TrueCarriesTheHandlersErrorBackToTheCallingThread) {
  auto Probe = std::make_shared<TProbeHandler>(true);
  // The handler threw on the main thread; the front rethrows its message on the worker, where
  // AnswerOnWorker catches it.
  auto Answer = AnswerOnWorker(CefSchemeHandlerForEngine(Probe), "client://Ordwell/fail");
  EXPECT_TRUE(Probe->OnMainThread);
  EXPECT_EQ(Answer.Error, "handler failed");
}

TEST(SyncMainThreadTest, TrueOnTheMainThreadRunsDirectly) {
  auto Probe = std::make_shared<TProbeHandler>(true);
  auto Front = CefSchemeHandlerForEngine(Probe);
  TRequest Request("client://Ordwell/page");
  std::string Mime;
  std::int32_t Length = -1;
  EXPECT_TRUE(Front->ProcessRequest(Request, Mime, Length));
  EXPECT_TRUE(Probe->OnMainThread);
  // Cancel on the front reaches the wrapped probe.
  Front->Cancel();
  EXPECT_TRUE(Probe->Cancelled());
}

TEST(SyncMainThreadTest, FalseRunsOnTheCallingThread) {
  auto Probe = std::make_shared<TProbeHandler>(false);
  auto Front = CefSchemeHandlerForEngine(Probe);
  // Without SyncMainThread, no front is made: the engine gets the probe itself.
  EXPECT_EQ(Front.get(), Probe.get());
  auto Answer = AnswerOnWorker(Front, "client://Ordwell/page");
  EXPECT_FALSE(Probe->OnMainThread);
  EXPECT_FALSE(Probe->ReadOnMainThread);
  EXPECT_EQ(Answer.Length, 21);
}

}  // namespace
