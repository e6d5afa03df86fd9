#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/render_stage.h"
#include "engine/scene/world.h"

namespace carvex {

Vec2 Camera::ScreenSize() const {
  // A camera on a render stage draws into the stage's texture, not onto the screen.
  const RenderStage* stage = RenderStage::Of(GetObject());
  Vec2 s = stage ? Vec2(static_cast<float>(stage->width), static_cast<float>(stage->height))
                 : GetWorld().GetInput().ScreenSize();
  return Vec2(s.x * viewport.z, s.y * viewport.w);
}

float Camera::Aspect() const {
  Vec2 s = ScreenSize();
  return s.y > 0.0f ? s.x / s.y : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
  // The camera looks along its own +Z with +Y up; the view maps that to the clip space of a
  // left-handed projection. Scale is ignored.
  const Transform& t = GetTransform();
  Mat4 world = glm::translate(Mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
  return glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix() const {
  float aspect = Aspect();
  if (orthographic) {
    float h = orthographicSize, w = h * aspect;
    return glm::orthoLH_NO(-w, w, -h, h, nearClip, farClip);
  }
  return glm::perspectiveLH_NO(fieldOfView * kDeg2Rad, aspect, nearClip, farClip);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  Vec4 view = ViewMatrix() * Vec4(world, 1.0f);
  Vec4 clip = ProjectionMatrix() * view;
  Vec2 size = ScreenSize();
  Vec2 origin(viewport.x * GetWorld().GetInput().ScreenSize().x,
              viewport.y * GetWorld().GetInput().ScreenSize().y);
  if (clip.w == 0.0f) return Vec3(origin, view.z);
  Vec3 ndc = Vec3(clip) / clip.w;
  return Vec3(origin.x + (ndc.x * 0.5f + 0.5f) * size.x, origin.y + (ndc.y * 0.5f + 0.5f) * size.y,
              view.z);
}

Ray Camera::ScreenPointToRay(const Vec2& pixels) const {
  Vec2 size = ScreenSize();
  Vec2 ndc((pixels.x / size.x) * 2.0f - 1.0f, (pixels.y / size.y) * 2.0f - 1.0f);
  Mat4 inv = glm::inverse(ProjectionMatrix() * ViewMatrix());
  Vec4 nearP = inv * Vec4(ndc, -1.0f, 1.0f);
  Vec4 farP = inv * Vec4(ndc, 1.0f, 1.0f);
  Vec3 a = Vec3(nearP) / nearP.w, b = Vec3(farP) / farP.w;
  return Ray{a, glm::normalize(b - a)};
}

}  // namespace carvex
