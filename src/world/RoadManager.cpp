/*
 * Lays road pieces one after another along z. Start lays the opening stretch, then each Rebuild
 * adds a long piece, an ordinary one or an intersection. The three Build methods share
 * currentPosition, the place of the last slot laid, and index, which decides when a long piece is
 * due. Both advance even when no template is found, which leaves a gap. An intersection sets
 * fromSimpang, so that the next piece takes the shorter step and clears it.
 */
#include "world/RoadManager.h"

#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "world/ObjectPool.h"
#include "world/RoadClass.h"

#include <algorithm>
#include <cmath>

host::Ref<RoadManager> RoadManager::_instance;
bool RoadManager::fromSimpang = false;
const host::StaticReset kStatics("RoadManager", &RoadManager::ResetStatics);

int RoadManager::Stage() { return std::clamp(host::Runtime::Current().prefs().GetInt("StageID", 0), 0, kLastStage); }

RoadClass* RoadManager::Pick(const std::vector<host::Ref<RoadClass>>& list) {
    if (list.empty()) return nullptr;
    return list[static_cast<size_t>(host::Random::Range(0, static_cast<int>(list.size())))].get();
}

RoadClass* RoadManager::OrdinaryTemplate(int stage) const {
    if (stage <= 0) return panturaRoads.empty() ? nullptr : panturaRoads[0].get();
    if (stage == 1) return Pick(kampoengRoads);
    if (stage == 2) return Pick(cipaliRoads);
    return Pick(kotaRoads);
}

void RoadManager::Rebuild() {
    RoadManager* self = instance();
    if (!self) return;
    // With 8 opening pieces index starts at 8, so seven single slots follow before 15 calls for a
    // long piece; that raises index to 18, and the next is due at 30. Whole numbers of this size
    // are exact in a float, so comparing with 0 works.
    if (std::fmod(self->index, static_cast<float>(kAdditionalEvery)) == 0.0f) {
        self->BuildAdditional();
        return;
    }
    // Draws 0 to 5 give an ordinary piece, 6 to 9 an intersection; straight after an intersection
    // there is no draw.
    if (Stage() < 3 || fromSimpang || host::Random::Range(0, 10) < 10 - kSimpangChanceOutOf10)
        self->BuildRoad();
    else
        self->BuildSimpang();
}

namespace {
void Lay(RoadClass* prefab, const glm::vec3& at, const RoadClass* rotationFrom) {
    if (!prefab) return;
    RoadClass* piece = ObjectPool::Spawn(prefab, at);
    if (piece && rotationFrom) piece->transform().SetEulerAngles(rotationFrom->transform().eulerAngles());
}
}  // namespace

void RoadManager::BuildRoad() {
    float step = length;
    if (fromSimpang) {
        step = kSimpangStep;
        fromSimpang = false;
    }
    // The first piece stays at the start position; the second lies 177.8 further on.
    if (index != 0.0f) currentPosition.z += step;
    const int stage = Stage();
    RoadClass* prefab = OrdinaryTemplate(stage);
    Lay(prefab, currentPosition, OrdinaryTemplate(stage));
    index += 1.0f;
}

void RoadManager::BuildSimpang() {
    currentPosition.z += kSimpangStep;
    Lay(Pick(simpangKota), currentPosition, simpangKota.empty() ? nullptr : simpangKota[0].get());
    index += 1.0f;
    fromSimpang = true;
}

void RoadManager::BuildAdditional() {
    // The long piece is placed at its middle slot, 355.6 past the last piece, or 177.8 + 103.72 =
    // 281.52 past an intersection. The 177.8 added after laying moves on to its third slot, so the
    // next piece takes its usual step.
    float step = 2.0f * length;
    if (fromSimpang) {
        step = length + kSimpangStep;
        fromSimpang = false;
    }
    currentPosition.z += step;
    const int stage = Stage();
    const size_t look = static_cast<size_t>(stage <= 0 ? 0 : (stage >= 3 ? 3 : stage));
    RoadClass* prefab = look < addRoads.size() ? addRoads[look].get() : nullptr;
    Lay(prefab, currentPosition, OrdinaryTemplate(stage));
    currentPosition.z += length;
    index += static_cast<float>(kAdditionalSlots);
}

void RoadManager::Awake() { _instance = this; }

void RoadManager::Start() {
    // a hand-edited stage outside 0-3 drives as the nearest stage, and is stored so
    host::PrefStore& prefs = host::Runtime::Current().prefs();
    if (prefs.HasKey("StageID") && prefs.GetInt("StageID", 0) != Stage()) prefs.SetInt("StageID", Stage());
    length = kLength;
    // Not Rebuild: at index 0 that would open the road with a long piece.
    for (int i = 0; i < amount; ++i) BuildRoad();
}

void RoadManager::Update() {
    // development shortcut: an intersection at once, in any stage
    if (host::Runtime::Current().input.GetKeyDown("M")) BuildSimpang();
}

void RoadManager::OnDestroy() {
    if (_instance.get() == this) _instance.reset();
}

void RoadManager::ResetStatics() {
    _instance.reset();
    fromSimpang = false;
}
