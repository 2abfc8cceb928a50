#include "scenes/StartScene.h"

#include "scenes/RunScene.h"

namespace scenes {
namespace {
// Turns its object slowly; the start scene's sign of life.
class Spinner : public host::Behaviour<Spinner> {
public:
    float degreesPerSecond = 45.0f;
    void Update() override { transform().Rotate({0.0f, degreesPerSecond * host::Time::deltaTime(), 0.0f}); }
};
}  // namespace

void BuildStartScene(host::Runtime& rt) {
    host::GameObject* root = rt.CreateObject("Start");
    for (int i = 0; i < 4; ++i) {
        host::GameObject* g = rt.CreateObject("Spinner" + std::to_string(i), root);
        g->transform().localPosition = {static_cast<float>(i) * 2.0f, 0.0f, 0.0f};
        g->AddComponent<Spinner>()->degreesPerSecond = 30.0f + 15.0f * static_cast<float>(i);
    }
}

void RegisterScenes(host::Runtime& rt) {
    rt.RegisterScene("Start", 0, BuildStartScene);
    RegisterRunScene(rt);
}
}  // namespace scenes
