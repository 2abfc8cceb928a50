#include "render/Renderer.h"

#include "host/Runtime.h"
#include <cstdlib>

namespace render {

bool Renderer::Init(GlslDialect dialect, std::string* error) {
    return scene_.Init(dialect, error) && ui_.Init(dialect, error);
}

void Renderer::Draw(host::Runtime& rt, int width, int height) {
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glClearColor(0.5f, 0.6f, 0.7f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_.Render(rt, width, height);
    if (!getenv("H7_NOUI")) ui_.Render(rt, width, height);
}

}  // namespace render
