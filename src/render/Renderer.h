#pragma once
// The desktop renderer: the 3D scene through the main camera, then the UI on top.
#include "render/SceneRenderer.h"
#include "render/UiRenderer.h"

#include <string>

namespace host {
class Runtime;
}

namespace render {

class Renderer {
public:
    // Starts the renderer's CPU work (models, glyphs, icons) on worker threads; call it
    // before making the GL context so the two overlap. Optional.
    void Prepare();
    // Needs a current GL 3.3 context (or GLES 3.0 for GlslDialect::Es300).
    bool Init(GlslDialect dialect, std::string* error);
    // Clears and draws the current frame of `rt` into the bound framebuffer.
    void Draw(host::Runtime& rt, int width, int height);

    SceneRenderer& scene() { return scene_; }
    UiRenderer& ui() { return ui_; }
    int drawCalls() const { return scene_.stats().drawCalls + ui_.drawCalls(); }

private:
    SceneRenderer scene_;
    UiRenderer ui_;
};

}  // namespace render
