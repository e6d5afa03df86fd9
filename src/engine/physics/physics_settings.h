#pragma once
// PhysicsSettings: gravity and the fixed-step timing of the simulation, as stored in the engine
// settings file (Assets/Project/Settings/engine.json).

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/time.h"
#include "engine/math/math.h"

namespace carvex {

struct PhysicsSettings {
  /// Where the engine settings live, relative to the asset root.
  static constexpr const char* kAssetPath = "Assets/Project/Settings/engine.json";

  double fixedStep = 0.02;              ///< length of one physics step, seconds
  Vec3 gravity{0.0f, -9.81f, 0.0f};     ///< acceleration of bodies that use gravity, m/s²
  int maxStepsPerFrame = 8;             ///< physics steps at most per frame
  double maxFrameDelta = 1.0 / 3.0;     ///< longest frame delta taken into account, seconds

  /// The timing part, for World::GetTime().SetSettings.
  TimeSettings ToTimeSettings() const;

  /// Reads {"fixedStep", "gravity": [x, y, z], "maxStepsPerFrame", "maxFrameDelta"}. A missing
  /// member keeps its default; a malformed or out-of-range one (fixedStep outside 0.001..0.1 s,
  /// maxFrameDelta outside 0.001..1 s, maxStepsPerFrame outside 1..1000, a gravity component
  /// beyond ±1000) logs a warning naming it and keeps its default.
  static PhysicsSettings FromJson(const nlohmann::json& json);
  /// Parses JSON text; text that is not a JSON object logs an error and gives the defaults.
  static PhysicsSettings FromJsonText(std::string_view text);
  /// Reads a settings file (a path on disk); a missing or unreadable file logs and gives the
  /// defaults.
  static PhysicsSettings LoadFile(const std::string& path);
  /// Reads the project's engine settings from the asset root.
  static PhysicsSettings LoadProject();
};

}  // namespace carvex
