#pragma once
// ProcedureLaunch: the entrance of the startup chain. It switches the log on, marks the first
// start in the stored preferences, reads the build information and applies the stored quality
// and sound settings and the settings form's toggles, then hands over to the splash procedure.

#include "framework/procedure/procedure.h"

namespace Kestrel::Procedure {

class ProcedureLaunch : public carvex::Procedure {
 protected:
  void OnEnter() override;
  void OnUpdate(float elapsed, float realElapsed) override;

 private:
  /// The stored quality level (default Fantastic, 5) becomes the engine's.
  void InitQualitySettings();
  /// The stored mute flags and volumes of "Music", "Sound" and "UISound" (written back), then the
  /// stored toggles of the settings form.
  void InitSoundSettings();
  /// A stored sound toggle that is off silences the three groups (their stored volumes stay); a
  /// stored vibration toggle becomes the run's. Without stored toggles nothing changes.
  void ApplyStoredToggles();
};

}  // namespace Kestrel::Procedure
