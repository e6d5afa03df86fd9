#pragma once
// TargetRotator: keeps an object of a table template turning (a spinning target, a rotating
// board) about its own axes, stepped with physics so that kinematic bodies on it move smoothly.

#include "engine/math/math.h"
#include "engine/scene/component.h"

class TargetRotator : public carvex::Component {
 public:
  /// Turn rate about the object's own X, Y and Z axes, degrees per second.
  carvex::Vec3 RotatorVector3Speed{0.0f, 0.0f, 0.0f};

 protected:
  /// Turns the object about its own axes by RotatorVector3Speed × `dt` degrees.
  void OnPhysicsStep(float dt) override;
};
