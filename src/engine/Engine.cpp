// The engine in use, its start-up on first need, and the error display for work that the
// engine delivers to the program.
#include "engine/Engine.h"

#include <glib.h>

#include <exception>
#include <stdexcept>
#include <utility>

namespace {

// The engine and everything around it belong to the main thread.
std::unique_ptr<TCefEngine>& EngineSlot() {
  static std::unique_ptr<TCefEngine> Engine;
  return Engine;
}

TCefEngineFactory& FactorySlot() {
  static TCefEngineFactory Factory;
  return Factory;
}

TCefErrorDisplay& DisplaySlot() {
  static TCefErrorDisplay Display;
  return Display;
}

}  // namespace

TCefEngine& CefEngine() {
  auto& Engine = EngineSlot();
  if (!Engine) {
    if (!FactorySlot())
      throw std::runtime_error("The browser engine cannot start: no engine has been installed");
    auto Started = FactorySlot()();
    if (!Started) throw std::runtime_error("The browser engine failed to start");
    Engine = std::move(Started);
  }
  return *Engine;
}

bool CefEngineLoaded() {
  return EngineSlot() != nullptr;
}

void CefSetEngine(std::unique_ptr<TCefEngine> Engine) {
  EngineSlot() = std::move(Engine);
}

void CefSetEngineFactory(TCefEngineFactory Factory) {
  FactorySlot() = std::move(Factory);
}

void CefShutdown() {
  // Move out first so that a pass started from the engine's destructor sees no engine.
  auto Engine = std::move(EngineSlot());
  Engine.reset();
}

void CefSetErrorDisplay(TCefErrorDisplay Display) {
  DisplaySlot() = std::move(Display);
}

void CefShowError(const std::string& Message) {
  // Called at the engine's edge: whatever the display does must not leave this function.
  if (DisplaySlot()) {
    try {
      DisplaySlot()(Message);
      return;
    } catch (const std::exception& E) {
      g_log("Ordwell", G_LOG_LEVEL_MESSAGE, "error display failed: %s", E.what());
    } catch (...) {
      g_log("Ordwell", G_LOG_LEVEL_MESSAGE, "error display failed");
    }
  }
  g_log("Ordwell", G_LOG_LEVEL_MESSAGE, "%s", Message.c_str());
}
