/*
 * Runs the scene before the UI at each stage, so the interface is drawn over the finished scene.
 */
#include "render/Renderer.h"

#include "host/Runtime.h"

namespace render {

void Renderer::Prepare() {
    scene_.Prepare();
    ui_.Prepare();
}

bool Renderer::Init(GlslDialect dialect, std::string* error) {
    // If the scene fails, the UI is left uninitialised.
    return scene_.Init(dialect, error) && ui_.Init(dialect, error);
}

void Renderer::Draw(host::Runtime& rt, int width, int height) {
    glViewport(0, 0, width, height);
    // glClear honours the depth mask, so with writes off the old depth would survive.
    glDepthMask(GL_TRUE);
    const glm::vec3 backdrop = SceneRenderer::BackdropColour();
    glClearColor(backdrop.r, backdrop.g, backdrop.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_.Render(rt, width, height);
    ui_.Render(rt, width, height);
}

}  // namespace render
