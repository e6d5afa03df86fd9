/*
 * Applies the scene's speed and frame rate settings on registration, and passes shutdown requests
 * to one process-wide handler. Speed changes go through SetGameSpeed, which keeps the world's time
 * and the gameSpeed field equal; pausing is simply speed 0.
 */
#include "framework/base/base_component.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace carvex {
namespace {
BaseComponent::ShutdownHandler& Handler() {
  // Created on first use, so installing a handler does not depend on the order in which static
  // objects are initialised.
  static BaseComponent::ShutdownHandler handler;
  return handler;
}
}  // namespace

const char* ShutdownTypeName(ShutdownType type) {
  switch (type) {
    case ShutdownType::None: return "None";
    case ShutdownType::Restart: return "Restart";
    case ShutdownType::Quit: return "Quit";
  }
  return "unknown";
}

void BaseComponent::SetShutdownHandler(ShutdownHandler handler) { Handler() = std::move(handler); }

void BaseComponent::OnRegistered() {
  SetGameSpeed(gameSpeed);
  SetFrameRate(frameRate);
}

float BaseComponent::GameSpeed() const { return GetWorld().GetTime().GameSpeed(); }

void BaseComponent::SetGameSpeed(float speed) {
  // Written as a negation so that NaN, which fails every comparison, is also replaced by 0.
  if (!(speed >= 0.0f)) {
    Log::Warning(Str("BaseComponent: game speed ", speed, " is not allowed; using 0"));
    speed = 0.0f;
  }
  GetWorld().GetTime().SetGameSpeed(speed);
  gameSpeed = speed;
}

void BaseComponent::PauseGame() {
  // Without this check a second pause would store 0 as the speed to resume with.
  if (IsGamePaused()) return;
  speedBeforePause_ = GameSpeed();
  SetGameSpeed(0.0f);
}

void BaseComponent::ResumeGame() {
  if (!IsGamePaused()) return;
  SetGameSpeed(speedBeforePause_);
}

void BaseComponent::ResetNormalGameSpeed() {
  if (IsNormalGameSpeed()) return;
  SetGameSpeed(1.0f);
}

void BaseComponent::SetFrameRate(int framesPerSecond) {
  if (framesPerSecond < 0) {
    // On registration the argument is the field itself, so keeping the current value would keep
    // the negative one.
    if (frameRate < 0) frameRate = 60;  // the scene gave the bad value: fall back to the default
    Log::Warning(Str("BaseComponent: frame rate ", framesPerSecond, " is not allowed; keeping ",
                     frameRate));
    return;
  }
  frameRate = framesPerSecond;
}

void BaseComponent::Shutdown(ShutdownType type) {
  Log::Info(Str("Shutdown requested (", ShutdownTypeName(type), ")"));
  if (!Handler()) {
    Log::Warning("BaseComponent: no application shutdown handler is installed; nothing happens");
    return;
  }
  // Copied: the handler may replace itself while it runs.
  ShutdownHandler handler = Handler();
  handler(type);
}

}  // namespace carvex
