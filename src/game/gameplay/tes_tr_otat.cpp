/*
 * Spins its object at a speed independent of the frame rate.
 */
#include "game/gameplay/tes_tr_otat.h"

#include "engine/scene/transform.h"

void TESTrOTAT::OnFrame(float dt) {
  GetTransform().Rotate(carvex::Vec3(kDegreesPerSecond * dt, 0.0f, 0.0f));
}
