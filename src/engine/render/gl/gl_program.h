#pragma once
// GlProgram: one linked GLSL program. Shader bodies are written once; Build puts the prelude of
// the running context in front (GLSL 3.30 core on desktop GL, GLSL ES 3.00 on GLES), so every
// shader is held to what both languages accept. Internal to the GL renderer.

#include <epoxy/gl.h>

#include <string_view>

namespace carvex::gl {

/// The shading language of a context.
enum class ShaderDialect { Glsl330, GlslEs300 };

/// The dialect of the current context (GLES contexts get GLSL ES 3.00).
ShaderDialect CurrentDialect();
/// The lines put in front of every shader body for `dialect`: the version line and, for ES,
/// the default precisions.
std::string_view Prelude(ShaderDialect dialect);

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram() { Release(true); }
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  /// Compiles and links the two bodies for `dialect`. False, with the driver's message logged
  /// under `name`, when either stage or the link fails; the program is then empty.
  bool Build(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody,
             ShaderDialect dialect);
  /// Forgets the program; deletes it too unless the context that owned it is gone.
  void Release(bool deleteGl);

  bool Valid() const { return id_ != 0; }
  GLuint Id() const { return id_; }
  void Use() const { glUseProgram(id_); }
  /// Location of a uniform, -1 when the program has none of that name (or it was optimised out).
  GLint Uniform(const char* name) const { return id_ ? glGetUniformLocation(id_, name) : -1; }

 private:
  GLuint id_ = 0;
};

}  // namespace carvex::gl
