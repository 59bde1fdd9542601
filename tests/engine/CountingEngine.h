// An engine for the engine layer's unit tests: counts its passes and registrations and runs a
// step of the test's choosing in each pass.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Engine.h"

class TCountingEngine : public TCefEngine {
 public:
  bool RegisterScheme(const std::string& SchemeName, const std::string&, bool,
                      std::shared_ptr<ICefSchemeHandlerFactory> Factory) override {
    Factories[SchemeName] = std::move(Factory);
    return true;
  }
  bool RegisterExtension(const std::string&, const std::string&,
                         std::shared_ptr<ICefv8Handler>) override {
    return true;
  }
  void DoMessageLoopWork() override {
    ++Passes;
    if (Pending > 0) --Pending;
    if (OnPass) OnPass();
  }
  bool HasPendingWork() const override { return Pending > 0; }

  int Pending = 0;
  int Passes = 0;
  std::function<void()> OnPass;
  std::map<std::string, std::shared_ptr<ICefSchemeHandlerFactory>> Factories;
};

// Installs a TCountingEngine for one test and removes it afterwards.
class TInstalledCountingEngine {
 public:
  TInstalledCountingEngine() {
    auto Owned = std::make_unique<TCountingEngine>();
    FEngine = Owned.get();
    CefSetEngine(std::move(Owned));
  }
  ~TInstalledCountingEngine() { CefShutdown(); }
  TCountingEngine& operator*() const { return *FEngine; }
  TCountingEngine* operator->() const { return FEngine; }

 private:
  TCountingEngine* FEngine;
};
