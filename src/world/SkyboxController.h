#pragma once
// Picks the run's sky: one of four looks drawn at random each time the controller becomes
// active, with its ambient light; the night sky (3) brings rain and its sound.
#include "host/Object.h"
#include "host/Render.h"

#include <array>
#include <vector>

class SkyboxController : public host::Behaviour<SkyboxController> {
public:
    static constexpr int kNightSky = 3;

    static host::Ref<SkyboxController> _instance;
    // The sky of the run (read by the headlights and the world bend).
    static int ID;
    // >= 0: every run takes this sky instead of a random one (the --sky option).
    static int fixedID;

    int rot = 0;                            // last sky rotation
    std::vector<host::MaterialRef> s;       // sky materials, one per sky
    host::Ref<host::GameObject> rain;       // switched on at night
    int id = 0;                             // the sky of this run
    std::array<glm::vec4, 4> ambientColors{  // 8-bit channels over 255
        glm::vec4(86 / 255.0f, 59 / 255.0f, 0.0f, 1.0f), glm::vec4(119 / 255.0f, 129 / 255.0f, 137 / 255.0f, 1.0f),
        glm::vec4(131 / 255.0f, 109 / 255.0f, 51 / 255.0f, 1.0f), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)};

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
    void UpdateSkybox(int skyId);

    static void ResetStatics();
};
