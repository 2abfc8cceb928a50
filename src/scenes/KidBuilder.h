#pragma once
// The roadside kids of the run scene: the kid group templates (children, voice, trigger),
// the spawn marker ahead of the bus and the "ParapapLimit" zone behind it that removes
// the groups the bus has passed.
#include "host/Object.h"
#include "host/Runtime.h"

#include <array>
#include <string>
#include <vector>

class KidGroup;
class KidManager;

namespace scenes {

struct KidTuning {
    // Children per group template; one template per entry.
    std::vector<int> groupSizes{3, 4, 5};
    std::array<std::string, 3> clips{"KidsWait", "KidsSad", "KidsCheer"};  // call, disappointed, cheer
    std::array<std::string, 2> meshes{"Kid_A", "Kid_B"};
    std::vector<glm::vec4> shirts{{0.90f, 0.24f, 0.24f, 1.0f}, {0.98f, 0.98f, 0.98f, 1.0f}, {0.24f, 0.47f, 0.86f, 1.0f},
                                  {0.98f, 0.78f, 0.16f, 1.0f}, {0.27f, 0.71f, 0.35f, 1.0f}};
    float kidSpacing = 1.6f;                // between two children along the road
    glm::vec3 triggerSize{4.0f, 3.0f, 10.0f};
    float spawnAhead = 300.0f;              // the spawn marker ahead of the bus
    float limitOffsetZ = -20.0f;            // the "ParapapLimit" zone behind the bus
    glm::vec3 limitSize{60.0f, 10.0f, 2.0f};
    // The groups' triggers and the zone meet each other and nothing else.
    int kidLayer = 10;
    int limitLayer = 11;
};

// What BuildKids made. Templates are inactive trees of the runtime's template scene.
struct Kids {
    std::vector<KidGroup*> templates;
    host::GameObject* spawnPoint = nullptr;
    host::GameObject* limit = nullptr;
};

// Builds the kids into the active scene and fills `manager` (nothing without one). `bus`
// (may be null) carries the spawn marker and the "ParapapLimit" zone. Call inside the run
// scene's build, before its first frame.
Kids BuildKids(host::Runtime& rt, host::GameObject* bus, KidManager* manager, const KidTuning& tuning = {});

// One kid group template with `children` children.
KidGroup* BuildKidGroupTemplate(host::Runtime& rt, const KidTuning& tuning, int children, int variant);

}  // namespace scenes
