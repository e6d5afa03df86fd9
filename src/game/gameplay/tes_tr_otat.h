#pragma once
// TESTrOTAT: a fixed spinner with no settings, turning its object about its own X axis at 60
// degrees per second of frame time.

#include "engine/scene/component.h"

class TESTrOTAT : public carvex::Component {
 public:
  /// Turn rate about the object's own X axis, degrees per second.
  static constexpr float kDegreesPerSecond = 60.0f;

 protected:
  /// Turns the object about its own X axis by 60 × `dt` degrees.
  void OnFrame(float dt) override;
};
