#pragma once
// The traffic side of the run scene: the traffic vehicle templates (cars, traffic buses,
// trucks and the fuel tanker) with their drivers, the spawner with its spawn point ahead
// of the bus and its live-vehicle label, the obstacle colliders that tell the drivers'
// side rays where the road ends (and, in the two-way mode, where the oncoming side
// begins), and the close-overtake and passing-sound zones on the bus with the bonus label.
// Tuning comes from data/traffic.json; the vehicles' motion values from data/vehicles.json.
#include "host/Object.h"
#include "host/Runtime.h"
#include "scenes/TrafficTuning.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

class AIManager;
class BonusCoinInfo;
class CarControl;
class SalipManager;
class TakeOver;
namespace host {
class Text;
}

namespace scenes {

struct TrafficOptions {
    TrafficTuning tuning = TrafficTuning::Load();
    host::GameObject* hud = nullptr;  // canvas for the live-vehicle label; null: no label
};

// What BuildTraffic made. Templates are inactive trees of the runtime's template scene.
struct Traffic {
    AIManager* manager = nullptr;
    std::vector<CarControl*> templates;  // in the spawner's order
    host::GameObject* spawnPoint = nullptr;
    std::vector<host::GameObject*> guards;  // left, right, centre (centre: two-way only)
    SalipManager* salip = nullptr;
    TakeOver* takeOver = nullptr;
    BonusCoinInfo* bonusLabel = nullptr;  // template
    host::Text* totalLabel = nullptr;
};

// Builds the traffic into the active scene. `bus` (may be null) is the player's bus: the
// spawn point and the two zones become its children. Call inside the run scene's build,
// before its first frame.
Traffic BuildTraffic(host::Runtime& rt, host::GameObject* bus, const TrafficOptions& options = {});

// One traffic vehicle template (also for tests).
CarControl* BuildTrafficTemplate(host::Runtime& rt, const TrafficTuning& tuning, const TrafficTuning::Vehicle& v,
                                 const nlohmann::json& vehicles);

}  // namespace scenes
