// The renderer loads GL through libepoxy on the desktop. In the browser WebGL2 is OpenGL ES 3.0
// with every function linked directly, so this stand-in only includes the ES 3.0 header and
// answers that the context is not desktop GL.
#pragma once
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

inline bool epoxy_is_desktop_gl() { return false; }
inline int epoxy_gl_version() { return 30; }
inline bool epoxy_has_gl_extension(const char*) { return false; }
