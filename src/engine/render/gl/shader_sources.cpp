/*
 * Holds the GLSL bodies of the four programs as raw strings and hands them out by accessor or by
 * index. The lit and shadow vertex stages read the model matrix from the same instance inputs, so
 * both passes place a mesh in the same spot. The lit pass then compares against the depth that the
 * shadow pass laid down, which only works if both are given the same light matrix. The sky and UI
 * programs stand apart and share no inputs with the other two.
 */
#include "engine/render/gl/shader_sources.h"

namespace carvex::gl {
namespace {

// Normals are divided by the squared column lengths before the matrix is applied: with a scale of
// (2, 1, 1), a normal along (1, 1, 0) becomes (0.25, 1, 0) and then (0.5, 1, 0), which stays
// perpendicular to the stretched surface. The 1e-12 floor avoids a division by zero on a flattened
// axis, and a normal that still vanishes falls back to straight up. The texture region is offset
// plus scale, so a rect of (0.5, 0, 0.5, 1) moves u = 0.5 to 0.75.
constexpr std::string_view kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iUvRect;

uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;

out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
out vec4 vShadowPos;

void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  mat3 m = mat3(model);
  // The inverse transpose of a rotation times a scale keeps the columns and divides by the
  // squared scales: exact for every pose made of translation, rotation and scale.
  vec3 scale2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vec3 n = m * (aNormal / max(scale2, vec3(1e-12)));
  float len = length(n);
  n = len > 1e-8 ? n / len : vec3(0.0, 1.0, 0.0);
  vNormal = n;
  vUv = iUvRect.xy + aUv * iUvRect.zw;
  vColor = aColor * iColor;
  vWorld = world.xyz;
  // Looking the shadow up a little off the surface keeps flat surfaces from shadowing
  // themselves (acne) without a large depth bias.
  vShadowPos = uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0);
  gl_Position = uViewProj * world;
}
)";

// Points outside the shadow map, or past its far depth, count as fully lit because `inside`
// becomes 0. The taps sit at -1.5, -0.5, 0.5 and 1.5 texels on each axis. Shadow dims only the
// direct sun, not the ambient term: visibility 0.5 at strength 0.6 leaves 1 - 0.6 * 0.5 = 0.7 of
// it. uFog holds a start distance and a reciprocal range, so (10, 0.05) gives half fog at distance
// 20. With uBlend at 0 the output alpha is forced to 1, whatever the texture holds.
constexpr std::string_view kLitFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
in vec4 vShadowPos;

uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform float uShadowOn;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform float uBlend;

layout(location = 0) out vec4 oColor;

float SunVisibility() {
  vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
  float inside = step(0.0, p.x) * step(p.x, 1.0) * step(0.0, p.y) * step(p.y, 1.0) *
                 step(p.z, 1.0) * uShadowOn;
  // Sixteen taps, each a hardware 2 x 2 comparison: a soft edge a few texels wide.
  float sum = 0.0;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      vec2 o = (vec2(float(x), float(y)) - 1.5) * uShadowTexel;
      sum += textureLod(uShadowMap, vec3(p.xy + o, p.z), 0.0);
    }
  }
  return mix(1.0, sum / 16.0, inside);
}

void main() {
  vec3 n = normalize(vNormal);
  vec4 albedo = texture(uTexture, vUv) * vColor;
  float facing = max(dot(n, uToLight), 0.0);
  float sun = facing * (1.0 - uShadowStrength * (1.0 - SunVisibility()));
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 color = albedo.rgb * (ambient + uLightColor * sun);
  float fog = clamp((length(vWorld - uCameraPosition) - uFog.x) * uFog.y, 0.0, 1.0);
  color = mix(color, uFogColor, fog);
  oColor = vec4(min(color, vec3(1.0)), mix(1.0, albedo.a, uBlend));
}
)";

// Casters are drawn at their true positions. The offset along the normal is applied only by the
// lit vertex stage when it looks the shadow up, so adding it here too would work against that one.
constexpr std::string_view kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;

uniform mat4 uLightViewProj;

void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  gl_Position = uLightViewProj * (model * vec4(aPosition, 1.0));
}
)";

// The depth that the lit pass compares against comes from rasterisation, so this body has nothing
// to compute.
constexpr std::string_view kShadowFragment = R"(
layout(location = 0) out vec4 oColor;
void main() { oColor = vec4(1.0); }
)";

// The corners come from gl_VertexID alone, so a draw of three vertices needs no vertex buffer: ID
// 1 gives (2, 0), which becomes (3, -1). With z equal to w the sky lands exactly on the far plane,
// so against a depth buffer cleared to 1 it needs a test that accepts equal depth, or none.
constexpr std::string_view kSkyVertex = R"(
out vec2 vNdc;
void main() {
  // One triangle covering the viewport: (-1, -1), (3, -1), (-1, 3) in clip space.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojected points need their division by w before they are subtracted, or a perspective matrix
// would give a wrong direction. A dir.y of 0.0855 gives up = 0.25 and, after the square root, t =
// 0.5, halfway between the two colours. Under an orthographic matrix all rays are parallel and
// would yield one flat colour; uScreenSpace = 1 uses the height in the viewport instead.
constexpr std::string_view kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform float uScreenSpace;
layout(location = 0) out vec4 oColor;
void main() {
  // The direction through this pixel: the colour follows its height above the horizon, so the
  // fogged ground meets the sky without a seam.
  vec4 nearP = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 farP = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(farP.xyz / farP.w - nearP.xyz / nearP.w);
  float up = clamp(dir.y / 0.342, 0.0, 1.0);  // sin(20 degrees)
  float t = mix(sqrt(up), vNdc.y * 0.5 + 0.5, uScreenSpace);
  vec3 c = mix(uSkyHorizon, uSkyTop, t);
  // Half a step of noise hides the bands of an 8-bit gradient.
  float noise = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
  oColor = vec4(c + (noise - 0.5) / 255.0, 1.0);
}
)";

// Positions run from 0 to uScreen and map to -1..1 without a vertical flip, so y = 0 is the bottom
// edge in clip space. On a width of 1920, x = 480 lands at -0.5.
constexpr std::string_view kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;

uniform vec2 uScreen;

out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;

void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vShape = aShape;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// vShape: half width, half height, corner radius (local units), kind: 0 a plain quad, 1 a
// rounded shape cut by its signed distance, 2 a glyph (coverage in the red channel).
constexpr std::string_view kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;

uniform sampler2D uTexture;

layout(location = 0) out vec4 oColor;

void main() {
  vec4 t = texture(uTexture, vUv);
  if (vShape.w > 1.5) t = vec4(1.0, 1.0, 1.0, t.r);
  vec2 q = abs(vLocal) - vShape.xy + vec2(vShape.z);
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
  float w = max(fwidth(d), 1e-4);
  float cover = (vShape.w > 0.5 && vShape.w < 1.5) ? clamp(0.5 - d / w, 0.0, 1.0) : 1.0;
  vec4 c = t * vColor;
  float a = c.a * cover;
  oColor = vec4(c.rgb * a, a);
}
)";

// Each entry only views the literals above, which live as long as the program, so the references
// handed out below stay valid.
const ShaderSource kLit{"lit", kLitVertex, kLitFragment};
const ShaderSource kShadow{"shadow", kShadowVertex, kShadowFragment};
const ShaderSource kSky{"sky", kSkyVertex, kSkyFragment};
// The UI fragment body writes premultiplied colour, so its blend function must take the source at
// factor one. For a rounded shape of half size 50 x 20 and radius 8, the local point (50, 0) gives
// q = (8, -12) and a distance of 0, hence half coverage right on the edge.
const ShaderSource kUi{"ui", kUiVertex, kUiFragment};

}  // namespace

const ShaderSource& LitShader() { return kLit; }
const ShaderSource& ShadowShader() { return kShadow; }
const ShaderSource& SkyShader() { return kSky; }
const ShaderSource& UiShader() { return kUi; }

// Indices 0 to 3 cover kShaderCount. The default branch serves 3 and also answers any index out of
// range with the UI program, so a new program needs its own case here as well as a higher count.
const ShaderSource& ShaderAt(int index) {
  switch (index) {
    case 0:
      return kLit;
    case 1:
      return kShadow;
    case 2:
      return kSky;
    default:
      return kUi;
  }
}

}  // namespace carvex::gl
