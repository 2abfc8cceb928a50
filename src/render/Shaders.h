#pragma once
// Shader sources and program building. Sources carry no #version line: the builder puts
// "#version 330 core" in front on the desktop and "#version 300 es" with precision
// statements for GLSL ES 3.00, and every source compiles as both.
#include "render/Gl.h"

#include <string>

namespace render {

enum class GlslDialect { Desktop330, Es300 };

namespace shaders {
extern const char* const kWorldVertex;
extern const char* const kWorldFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kSkyCompositeVertex;
extern const char* const kSkyCompositeFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
}  // namespace shaders

std::string ShaderPrelude(GlslDialect dialect, bool fragment);

// Compiles and links a program; 0 with a message in `error` on failure. `defines` (lines
// like "#define SPOTS\n") go between the version line and the source.
GLuint BuildProgram(const char* vertex, const char* fragment, GlslDialect dialect, std::string* error,
                    const char* defines = nullptr);

}  // namespace render
