/*
 * Turns two shader bodies into one linked GL program. Build drops the program held before,
 * compiles the vertex and then the fragment stage behind the dialect's prelude, and links them.
 * The id is stored only after the link succeeds, so a failure at any step leaves the object empty.
 * A GL context must be current for all of it.
 */
#include "engine/render/gl/gl_program.h"

#include <string>

#include "engine/core/log.h"

namespace carvex::gl {
namespace {

constexpr std::string_view kPreludeGl = "#version 330 core\n";
// ES has no default float precision in fragment shaders and none at all for shadow samplers.
constexpr std::string_view kPreludeEs =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision mediump sampler2D;\n"
    "precision highp sampler2DShadow;\n";

std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  if (program)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // The reported length counts the closing null, so 1 means an empty log.
  if (length <= 1) return "(no message)";
  std::string text(static_cast<size_t>(length), '\0');
  if (program)
    glGetProgramInfoLog(object, length, nullptr, text.data());
  else
    glGetShaderInfoLog(object, length, nullptr, text.data());
  while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
  return text;
}

GLuint Compile(std::string_view name, GLenum stage, std::string_view prelude,
               std::string_view body) {
  GLuint shader = glCreateShader(stage);
  const GLchar* parts[2] = {prelude.data(), body.data()};
  // Explicit lengths are needed because a string_view need not end in a null.
  const GLint lengths[2] = {static_cast<GLint>(prelude.size()), static_cast<GLint>(body.size())};
  glShaderSource(shader, 2, parts, lengths);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    Log::Error(Str("[render] shader ", name, " (", stage == GL_VERTEX_SHADER ? "vertex" : "fragment",
                   ") does not compile: ", InfoLog(shader, false)));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

ShaderDialect CurrentDialect() {
  return epoxy_is_desktop_gl() ? ShaderDialect::Glsl330 : ShaderDialect::GlslEs300;
}

std::string_view Prelude(ShaderDialect dialect) {
  return dialect == ShaderDialect::Glsl330 ? kPreludeGl : kPreludeEs;
}

bool GlProgram::Build(std::string_view name, std::string_view vertexBody,
                      std::string_view fragmentBody, ShaderDialect dialect) {
  Release(true);
  const std::string_view prelude = Prelude(dialect);
  GLuint vs = Compile(name, GL_VERTEX_SHADER, prelude, vertexBody);
  // The fragment stage is skipped once the vertex stage fails, so below only the vertex shader can
  // be left over to delete.
  GLuint fs = vs ? Compile(name, GL_FRAGMENT_SHADER, prelude, fragmentBody) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // An attached shader is merely flagged by glDeleteShader; detaching first lets the deletes below
  // free both at once.
  glDetachShader(program, vs);
  glDetachShader(program, fs);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    Log::Error(Str("[render] shader ", name, " does not link: ", InfoLog(program, true)));
    glDeleteProgram(program);
    return false;
  }
  id_ = program;
  return true;
}

void GlProgram::Release(bool deleteGl) {
  // After a context loss the old number may name another object in the new context, so it is then
  // only forgotten.
  if (id_ && deleteGl) glDeleteProgram(id_);
  id_ = 0;
}

}  // namespace carvex::gl
