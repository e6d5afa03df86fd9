#pragma once
// Camera: how a view of the world is projected — perspective or orthographic, clip planes, clear
// colour, drawing order. The renderer draws every enabled camera by `depth`; game code projects
// points with WorldToScreenPoint (pixels, (0, 0) at the bottom-left).

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace carvex {

/// A ray in world space.
struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  ///< vertical, degrees
  float nearClip = 0.3f;      ///< metres
  float farClip = 1000.0f;    ///< metres
  bool orthographic = false;
  float orthographicSize = 5.0f;  ///< half the view height in metres, when orthographic
  Color clearColor = Color::FromBytes(49, 77, 121);
  bool clearDepthOnly = false;  ///< draw over what earlier cameras drew (UI cameras)
  int depth = 0;                ///< cameras draw in increasing depth
  Vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};  ///< x, y, width, height as fractions of the screen

  /// Size in pixels this camera projects to: the world's input screen size, or the texture of
  /// the RenderStage the camera belongs to.
  Vec2 ScreenSize() const;
  float Aspect() const;

  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix() const;

  /// Pixel position of a world point, (0, 0) at the bottom-left; z is the distance in front of
  /// the camera in metres (negative behind it).
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  /// Ray from the camera through a pixel position.
  Ray ScreenPointToRay(const Vec2& pixels) const;
};

}  // namespace carvex
