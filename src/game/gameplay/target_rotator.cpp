/*
 * Turns its object by rate times step length each physics step.
 */
#include "game/gameplay/target_rotator.h"

#include "engine/scene/transform.h"

void TargetRotator::OnPhysicsStep(float dt) { GetTransform().Rotate(RotatorVector3Speed * dt); }
