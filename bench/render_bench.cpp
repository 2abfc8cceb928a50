// One drawn frame of a RUSH run at 1280 × 720 for each of the four skies (BM_DrawFrame/N,
// N the sky; 3 the rainy night): the run's step, then its scene and head-up display drawn
// into an offscreen frame and finished. Needs a display: on a machine without one, run it
// under xvfb-run. The frame-time targets (median_ms <= 10, p99_ms <= 16.7, worst_ms <= 33:
// every frame after the first, which is off the clock) are for the software renderer on
// two cores:
//   xvfb-run -a -s "-screen 0 1280x720x24" taskset -c 0,1 build/release/parapap_bench --benchmark_filter=DrawFrame
#include "driving/PlayerController.h"
#include "common/GameStatics.h"
#include "driving/UIManager.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "render/Renderer.h"
#include "driving/RunControls.h"
#include "scenes/RunScene.h"
#include "scenes/TrafficBuilder.h"
#include "scenes/WorldBuilder.h"
#include "services/save/SaveLoad.h"
#include "world/GameManager.h"
#include "world/SkyboxController.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWidth = 1280, kHeight = 720;

// A hidden window's GL context with an offscreen frame of the benchmark's size.
class Context {
public:
    Context() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) return;
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) return;
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glGenRenderbuffers(2, rb_);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb_[1]);
        ok_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~Context() {
        if (context_) {
            glDeleteFramebuffers(1, &fbo_);
            glDeleteRenderbuffers(2, rb_);
            SDL_GL_DeleteContext(context_);
        }
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    bool ok() const { return ok_; }
    void Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GLuint fbo_ = 0, rb_[2] = {0, 0};
    bool ok_ = false;
};

void BM_DrawFrame(benchmark::State& state) {
    const int sky = static_cast<int>(state.range(0));
    Context gl;
    if (!gl.ok()) {
        state.SkipWithError("no display for a GL context (run under xvfb-run)");
        return;
    }
    render::Renderer renderer;
    std::string error;
    if (!renderer.Init(render::GlslDialect::Desktop330, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    host::Log::SetEcho(false);
    testcommon::ResetGameStatics();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("parapap-render-bench-" + std::to_string(::getpid()));
    {
        host::Runtime::Options o;
        o.configDir = dir / "config";
        o.dataDir = dir / "data";
        o.seed = 7;
        host::Runtime rt(o);
        rt.prefs().SetInt("Mode", static_cast<int>(eGameMode::RUSH));
        for (const char* key : {"FinishTut", "FinishTimerTut", "FinishTwoTut"}) rt.prefs().SetInt(key, 1);
        SkyboxController::fixedID = sky;
        scenes::RegisterRunScene(rt);
        rt.LoadScene(scenes::kRunSceneBuildIndex);
        rt.Step(kFrame);
        if (RunControls* c = RunControls::Find()) c->Hold("gas");
        // the first frame draws everything for the first time: off the clock
        gl.Bind();
        renderer.Draw(rt, kWidth, kHeight);
        glFinish();
        std::vector<double> frameMs;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            if (PlayerController* bus = PlayerController::_Instance.get()) bus->health = bus->maxHealth;
            rt.Step(kFrame);
            gl.Bind();
            renderer.Draw(rt, kWidth, kHeight);
            glFinish();
            frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        // the figures the targets name: median <= 10 ms, p99 <= 16.7 ms, none over 33 ms
        if (!frameMs.empty()) {
            std::sort(frameMs.begin(), frameMs.end());
            const auto at = [&](double q) { return frameMs[static_cast<size_t>(q * static_cast<double>(frameMs.size() - 1))]; };
            state.counters["median_ms"] = at(0.5);
            state.counters["p99_ms"] = at(0.99);
            state.counters["worst_ms"] = frameMs.back();
        }
        state.counters["draw_calls"] = renderer.drawCalls();
        state.counters["t"] = rt.time();
    }
    SkyboxController::fixedID = -1;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_DrawFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
