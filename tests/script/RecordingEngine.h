// A test engine that records the extensions registered with it and can refuse them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"

class TRecordingEngine : public TCefEngine {
 public:
  struct TExtension {
    std::string Name;
    std::string Code;
    std::shared_ptr<ICefv8Handler> Handler;
  };

  bool RegisterScheme(const std::string&, const std::string&, bool,
                      std::shared_ptr<ICefSchemeHandlerFactory>) override {
    return true;
  }
  bool RegisterExtension(const std::string& Name, const std::string& Code,
                         std::shared_ptr<ICefv8Handler> Handler) override {
    if (!Accept) return false;
    Extensions.push_back({Name, Code, std::move(Handler)});
    return true;
  }
  void DoMessageLoopWork() override {}

  bool Accept = true;
  std::vector<TExtension> Extensions;
};

// Installs a new recording engine as the process's engine and returns it.
inline TRecordingEngine& InstallRecordingEngine() {
  auto Engine = std::make_unique<TRecordingEngine>();
  TRecordingEngine& Result = *Engine;
  CefSetEngine(std::move(Engine));
  return Result;
}
