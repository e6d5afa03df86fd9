#pragma once
// MeshShape: gives its object's MeshRenderer a procedural mesh described by data, so that
// templates describe content (a box of a table top, a lathed bottle, an extruded sign) instead
// of shipping mesh files. The mesh is built when the component is created; objects whose
// settings are equal share one mesh (and one default material), so a level of two hundred
// objects holds only a handful of meshes. Only the settings the shape uses count: a box with a
// different radius is still the same box.
//
// Shapes and the settings they read:
//   "box"       size
//   "cylinder"  radius, height, segments
//   "sphere"    radius, segments, rings
//   "capsule"   radius, height, segments, rings
//   "torus"     radius (axis to tube centre), tubeRadius, segments (around), rings (round the tube)
//   "lathe"     profile [[r, y], ...] bottom to top, segments
//   "extrusion" outline [[x, y], ...], depth, bevel, bevelSegments

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/mesh/mesh.h"
#include "engine/scene/component.h"

namespace carvex {

class MeshShape : public Component {
 public:
  /// Which builder makes the mesh (list above); an unknown name is logged and builds a box.
  std::string shape = "box";
  /// Box edge lengths, metres.
  Vec3 size{1.0f, 1.0f, 1.0f};
  /// Cylinder, sphere and capsule radius; the torus's axis-to-tube distance. Metres.
  float radius = 0.5f;
  /// Cylinder height, or capsule height with its caps. Metres.
  float height = 1.0f;
  /// Divisions around the Y axis.
  int segments = 24;
  /// Latitude bands (sphere: pole to pole; capsule: each cap); divisions round a torus tube.
  int rings = 12;
  /// Torus tube radius, metres.
  float tubeRadius = 0.15f;
  /// Lathe profile, (radius, height) points in metres.
  std::vector<Vec2> profile;
  /// Extrusion outline in the XY plane, metres.
  std::vector<Vec2> outline;
  /// Extrusion depth along Z, metres.
  float depth = 0.1f;
  /// Extrusion bevel width, metres (0 for sharp edges).
  float bevel = 0.0f;
  /// Bevel steps: 1 is a chamfer, more a rounded edge.
  int bevelSegments = 1;
  /// Colour of the default material given to a renderer that has no material.
  Color color = Color::White();
  /// Main texture (asset path) of that default material; empty for none.
  std::string texture;

  /// Builds the mesh from the settings now (or takes the shared one) and puts it on the
  /// object's MeshRenderer, adding a renderer when there is none and the default material when
  /// the renderer has no material. Runs when the component is created; call it again after
  /// changing settings from code.
  void Rebuild();

  /// The text that identifies the mesh of these settings; equal keys share one mesh.
  std::string SettingsKey() const;

  /// Meshes of the shared cache still in use somewhere (main thread only).
  static size_t SharedMeshCount();

 protected:
  void OnCreated() override;
};

}  // namespace carvex
