/*
 * Turns JSON into gravity and step timing, falling back to defaults instead of failing.
 * LoadProject resolves the asset path for LoadFile, which reads and parses the file and, like
 * FromJsonText, hands the result to FromJson. There each member is checked on its own, so one bad
 * value costs only that setting. ToTimeSettings copies out the timing fields and leaves gravity
 * behind.
 */
#include "engine/physics/physics_settings.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/quote.h"

namespace carvex {

namespace {

// Sane ranges for the timing: a step below a millisecond (1e-300 once turned physics off and
// logged every frame) or above a tenth of a second is a mistake, not a setting.
constexpr double kMinFixedStep = 0.001, kMaxFixedStep = 0.1;
constexpr double kMinFrameDelta = 0.001, kMaxFrameDelta = 1.0;
// Gravity beyond this (m/s², per axis) is no world anyone plays in; it also keeps the float cast safe.
constexpr double kMaxGravity = 1000.0;

// The replace handler keeps dump from throwing on invalid UTF-8, so a bad value can still be
// logged.
std::string Shown(const nlohmann::json& value) {
  return Quote(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 60);
}

// `out` must already hold the default, because a failed read leaves it untouched. A missing key is
// silent; both bounds are inclusive, so a fixedStep of 0.1 passes while 0.2 warns and keeps 0.02.
bool ReadInRange(const nlohmann::json& json, const char* key, double lo, double hi, double& out) {
  auto it = json.find(key);
  if (it == json.end()) return false;
  if (it->is_number()) {
    double v = it->get<double>();
    if (std::isfinite(v) && v >= lo && v <= hi) {
      out = v;
      return true;
    }
  }
  Log::Warning(Str("physics settings: '", key, "' must be a number from ", lo, " to ", hi,
                   ", got ", Shown(*it), "; keeping ", out));
  return false;
}

}  // namespace

TimeSettings PhysicsSettings::ToTimeSettings() const {
  TimeSettings t;
  t.fixedStep = fixedStep;
  t.maxFrameDelta = maxFrameDelta;
  t.maxStepsPerFrame = maxStepsPerFrame;
  return t;
}

PhysicsSettings PhysicsSettings::FromJson(const nlohmann::json& json) {
  PhysicsSettings s;
  if (!json.is_object()) {
    Log::Error(Str("physics settings: expected a JSON object, got ", json.type_name(),
                   "; using defaults"));
    return s;
  }
  ReadInRange(json, "fixedStep", kMinFixedStep, kMaxFixedStep, s.fixedStep);
  ReadInRange(json, "maxFrameDelta", kMinFrameDelta, kMaxFrameDelta, s.maxFrameDelta);

  if (auto it = json.find("maxStepsPerFrame"); it != json.end()) {
    // The range is checked as long long before the narrowing: 4294967297 cast straight to int
    // would come out as 1. A value written 8.0 is a float to the parser and is refused.
    if (it->is_number_integer() && it->get<long long>() >= 1 && it->get<long long>() <= 1000) {
      s.maxStepsPerFrame = static_cast<int>(it->get<long long>());
    } else {
      Log::Warning(Str("physics settings: 'maxStepsPerFrame' must be an integer from 1 to 1000, got ",
                       Shown(*it), "; keeping ", s.maxStepsPerFrame));
    }
  }

  if (auto it = json.find("gravity"); it != json.end()) {
    bool ok = it->is_array() && it->size() == 3;
    // Components collect in a scratch vector, so [0, -5, "x"] leaves the default gravity whole
    // instead of half replaced.
    Vec3 g(0.0f);
    for (size_t i = 0; ok && i < 3; ++i) {
      const auto& c = (*it)[i];
      // is_number has to come first, since get<double> throws on a string.
      ok = c.is_number() && std::isfinite(c.get<double>()) && std::fabs(c.get<double>()) <= kMaxGravity;
      if (ok) g[static_cast<int>(i)] = static_cast<float>(c.get<double>());
    }
    if (ok) {
      s.gravity = g;
    } else {
      Log::Warning(Str("physics settings: 'gravity' must be an array of 3 numbers from -", kMaxGravity,
                       " to ", kMaxGravity, ", got ", Shown(*it), "; keeping (0, -9.81, 0)"));
    }
  }
  return s;
}

PhysicsSettings PhysicsSettings::FromJsonText(std::string_view text) {
  nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    Log::Error("physics settings: the text is not valid JSON; using defaults");
    return {};
  }
  return FromJson(json);
}

PhysicsSettings PhysicsSettings::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error(Str("physics settings: cannot read '", path, "'; using defaults"));
    return {};
  }
  std::ostringstream text;
  // An empty file yields empty text, which does not parse, so it too ends in the defaults.
  text << in.rdbuf();
  nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
  if (json.is_discarded()) {
    Log::Error(Str("physics settings: '", path, "' is not valid JSON; using defaults"));
    return {};
  }
  return FromJson(json);
}

PhysicsSettings PhysicsSettings::LoadProject() { return LoadFile(Paths::ResolveAsset(kAssetPath)); }

}  // namespace carvex
