#pragma once
// The GL renderer's shader bodies, written once for GLSL 3.30 core and GLSL ES 3.00 (the
// prelude comes from GlProgram). Vertex inputs use fixed attribute locations, shared by the
// mesh buffers and the instance stream:
//   0 position, 1 normal, 2 uv, 3 colour; 4..7 model matrix columns, 8 colour, 9 uv rect.

#include <string_view>

namespace carvex::gl {

/// Attribute locations of the 3D passes.
enum AttribLocation : unsigned {
  kAttribPosition = 0,
  kAttribNormal = 1,
  kAttribUv = 2,
  kAttribColor = 3,
  kAttribModel0 = 4,  ///< four consecutive locations, one per matrix column
  kAttribInstanceColor = 8,
  kAttribUvRect = 9,
};

/// Attribute locations of the UI pass.
enum UiAttribLocation : unsigned {
  kUiAttribPosition = 0,
  kUiAttribUv = 1,
  kUiAttribColor = 2,
  kUiAttribLocal = 3,
  kUiAttribShape = 4,
};

/// One program's two bodies.
struct ShaderSource {
  std::string_view name;
  std::string_view vertex;
  std::string_view fragment;
};

/// Lit, textured, vertex-coloured surfaces with the sun's soft shadow.
const ShaderSource& LitShader();
/// Depth only, into the shadow map.
const ShaderSource& ShadowShader();
/// The gradient sky: one full-viewport triangle.
const ShaderSource& SkyShader();
/// UI quads, signed-distance rounded shapes and glyphs.
const ShaderSource& UiShader();

/// Every program, for checks that all of them build on a context.
inline constexpr int kShaderCount = 4;
const ShaderSource& ShaderAt(int index);

}  // namespace carvex::gl
