#pragma once
// Builders for the primitive meshes content is made of: boxes, cylinders, spheres, capsules,
// tori, and lathes (a 2D profile turned about the Y axis: bottles, fruit, cups). Extruded
// outlines live in extrusion_builder.h.
//
// Every builder centres its shape on the origin (lathes keep the profile's heights), gives
// outward normals, UVs (per face for boxes; around x along for solids of revolution, seams
// duplicated) and one submesh, and closes the surface whenever the shape is closed. Sizes are
// metres. Out-of-range arguments are logged and brought to the nearest usable value: counts read
// from content have upper bounds too (kMaxSegments and the rest below), so a template asking for
// two billion segments gets a clear error and a mesh of sane size instead of an overflow or an
// allocation that eats the machine.

#include <cstddef>
#include <vector>

#include "engine/math/math.h"
#include "engine/mesh/mesh.h"

namespace carvex {

/// Upper bounds of the builders' counts.
inline constexpr int kMaxSegments = 1024;          ///< around an axis (also a torus tube)
inline constexpr int kMaxRings = 512;              ///< latitude bands
inline constexpr int kMaxBoxSubdivisions = 256;    ///< grid cells along a box edge
inline constexpr size_t kMaxProfilePoints = 1024;  ///< points of a lathe profile
/// Vertices one built mesh may have at most; a lathe lowers its segments to stay within it.
inline constexpr size_t kMaxMeshVertices = size_t{1} << 20;

struct BoxDesc {
  Vec3 size{1.0f, 1.0f, 1.0f};  ///< edge lengths
  int subdivisions = 1;         ///< grid cells along each edge of each face
};

struct CylinderDesc {
  float radius = 0.5f;
  float height = 1.0f;  ///< along Y, centred
  int segments = 24;    ///< around the axis
};

struct SphereDesc {
  float radius = 0.5f;
  int segments = 24;  ///< around the Y axis
  int rings = 12;     ///< latitude bands from pole to pole; 2 * segments * (rings - 1) triangles
};

struct CapsuleDesc {
  float radius = 0.25f;
  float height = 1.0f;  ///< total, caps included; at least 2 * radius
  int segments = 24;    ///< around the Y axis
  int rings = 6;        ///< latitude bands of each half sphere
};

struct TorusDesc {
  float majorRadius = 0.5f;   ///< axis (Y) to the centre of the tube
  float minorRadius = 0.15f;  ///< tube radius
  int majorSegments = 32;     ///< around the Y axis
  int minorSegments = 16;     ///< around the tube; 2 * major * minor triangles
};

struct LatheDesc {
  /// (radius, height) points from the bottom of the shape to its top. The shape is closed when
  /// both ends lie on the axis (radius 0); the points may also run top to bottom.
  std::vector<Vec2> profile = {};
  int segments = 24;          ///< around the Y axis
  float smoothAngle = 30.0f;  ///< profile corners up to this turn (degrees) are shaded smooth
};

Mesh MakeBox(const BoxDesc& desc = {});
Mesh MakeCylinder(const CylinderDesc& desc = {});
Mesh MakeSphere(const SphereDesc& desc = {});
Mesh MakeCapsule(const CapsuleDesc& desc = {});
Mesh MakeTorus(const TorusDesc& desc = {});
/// An empty mesh (logged) when the profile has fewer than two distinct points or more than
/// kMaxProfilePoints.
Mesh MakeLathe(const LatheDesc& desc);

}  // namespace carvex
