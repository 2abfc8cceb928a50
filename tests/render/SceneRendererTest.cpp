// What the 3D renderer takes from the scene besides the meshes: a vehicle body seen from
// inside (the cabin view trailing the bus) is left out with its lamps; drawing changes
// nothing of the world; the pipeline states it warms in the first frames colour nothing.
#include "host/Animator.h"
#include "host/Render.h"
#include "host/Runtime.h"
#include "render/Renderer.h"
#include "render/XDisplay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SceneRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing_render::EnsureDisplay()) GTEST_SKIP() << "no display and no Xvfb: " << testing_render::DisplayProblem();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow("test", 0, 0, 160, 90, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        ASSERT_NE(context_, nullptr) << SDL_GetError();
        renderer_ = std::make_unique<render::Renderer>();
        std::string error;
        ASSERT_TRUE(renderer_->Init(render::GlslDialect::Desktop330, &error)) << error;
    }
    void TearDown() override {
        renderer_.reset();
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    // One frame of the runtime, drawn; the opaque instances drawn.
    int Draw(host::Runtime& rt) {
        rt.Step(1.0f / 60.0f);
        renderer_->Draw(rt, 160, 90);
        return renderer_->scene().stats().instances;
    }
    static host::GameObject* Mesh(host::Runtime& rt, const char* name, const char* mesh, glm::vec3 at,
                                  host::GameObject* parent = nullptr) {
        host::GameObject* g = rt.CreateObject(name, parent);
        g->transform().localPosition = at;
        g->AddComponent<host::MeshRenderer>(mesh, host::MakeMaterial(name));
        return g;
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<render::Renderer> renderer_;
};

TEST_F(SceneRendererTest, AVehicleSeenFromInsideIsLeftOutWithItsLampsButNotItsLight) {
    host::Runtime rt;
    host::GameObject* bus = Mesh(rt, "Bus", "Bus_DEF", {0, 0, 0});
    Mesh(rt, "BrakeLamp", "Lamp_Brake", {2.05f, 1.6f, -11.0f}, bus);
    host::GameObject* head = Mesh(rt, "HeadLamp", "Lamp_Head", {1.75f, 1.5f, 11.05f}, bus);
    auto* pool = head->AddComponent<host::Projector>();
    pool->material = host::MakeMaterial("Pool", glm::vec4(1.0f));
    Mesh(rt, "Car", "Car_Sedan", {0, 0, 40});
    host::GameObject* eye = rt.CreateObject("Eye");
    eye->AddComponent<host::Camera>();

    // from behind and above: the bus, both lamps, the pool of light and the car ahead
    eye->transform().localPosition = {0, 9.5f, -30};
    EXPECT_EQ(Draw(rt), 5);
    // at the driver's seat, trailing a little: only the car and the light on the road
    eye->transform().localPosition = {1.3f, 4.4f, 6.0f};
    EXPECT_EQ(Draw(rt), 2);
    // the same inside rule does not hide a road piece the camera hovers over
    Mesh(rt, "Road", "Road_Pantura", {0, 0, 0});
    EXPECT_EQ(Draw(rt), 3);
}

TEST_F(SceneRendererTest, DrawingLeavesTheWorldAsItWas) {
    host::Runtime rt;
    host::GameObject* kid = Mesh(rt, "Kid", "Kid_A", {0, 0, 20});
    auto* anim = kid->AddComponent<host::Animator>();
    rt.CreateObject("Eye")->AddComponent<host::Camera>();
    rt.Step(1.0f / 60.0f);
    anim->SetTrigger("trigHappy");
    host::RenderSettings::Current().AddDebugLine({0, 0, 0}, {0, 5, 20}, glm::vec4(1, 0, 0, 1));
    const glm::vec3 before = kid->transform().localPosition;
    const int calls = [&] {
        renderer_->Draw(rt, 160, 90);
        return renderer_->scene().stats().drawCalls;
    }();
    renderer_->Draw(rt, 160, 90);
    EXPECT_TRUE(anim->IsTriggerSet("trigHappy"));  // the game's to take, not the renderer's
    EXPECT_EQ(anim->playCount(), 0);
    EXPECT_EQ(kid->transform().localPosition, before);
    EXPECT_EQ(renderer_->scene().stats().drawCalls, calls);  // the debug line drawn each time
    EXPECT_EQ(host::RenderSettings::Current().debugLines.size(), 1u);
}

TEST_F(SceneRendererTest, TheStatesWarmedAfterTheFirstFrameColourNoPixel) {
    // the same moment drawn again and again: the frames that also warm a state of the
    // headlight pools' program (the second to the fifth) show what the later ones show
    host::Runtime rt;
    Mesh(rt, "Road", "Road_Pantura", {0, 0, 0});
    Mesh(rt, "Car", "Car_Sedan", {0, 0, 30});
    Mesh(rt, "Bus", "Bus_DEF", {0, 0, 12});
    host::GameObject* eye = rt.CreateObject("Eye");
    eye->AddComponent<host::Camera>();
    eye->transform().localPosition = {0, 9.5f, -20};
    rt.Step(1.0f / 60.0f);
    std::vector<std::vector<unsigned char>> frames;
    for (int i = 0; i < 7; ++i) {
        renderer_->Draw(rt, 160, 90);
        std::vector<unsigned char> px(160 * 90 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, 160, 90, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        frames.push_back(std::move(px));
    }
    size_t lit = 0;
    for (size_t i = 0; i < frames[0].size(); i += 4) lit += frames[6][i] != frames[6][0] || frames[6][i + 1] != frames[6][1];
    ASSERT_GT(lit, frames[0].size() / 4 / 10) << "the scene is not in the picture";
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(frames[static_cast<size_t>(i)] == frames[6]) << "frame " << i + 1;
}

}  // namespace
