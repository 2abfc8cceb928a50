/*
 * Turns tuning numbers into live scene objects and reusable templates. RoadTuning::FromJson lays
 * the file's values over the built-in ones, and BuildWorld copies the result into the fields of
 * the managers it creates. The piece and barrel helpers build inactive trees that the road and
 * game managers receive as references. A stage number from 0 to 3 ties together the tuning's stage
 * list, the material tints and the road manager's lists, so their orders must agree. BuildWorld
 * settles the limit zone's layer before it sets the collision pairs, because those depend on it.
 */
#include "scenes/WorldBuilder.h"

#include "driving/ScoreManager.h"
#include "host/Log.h"
#include "host/Physics.h"
#include "host/Render.h"
#include "host/TuningFiles.h"
#include "progress/RunStatistics.h"
#include "progress/UIDashBoard.h"
#include "scenes/TuningFields.h"
#include "services/AdMobController.h"
#include "services/AudioManager.h"
#include "services/GameServices.h"
#include "services/LocalizationManager.h"
#include "world/CurvedManager.h"
#include "world/FloatingItem.h"
#include "world/FuelObject.h"
#include "world/GameManager.h"
#include "world/KidManager.h"
#include "world/ObjectPool.h"
#include "world/RoadClass.h"
#include "world/RoadManager.h"
#include "world/SkyboxController.h"
#include "world/TutorialManager.h"

#include <cmath>

namespace scenes {

namespace {

// A spread of paints for a bus list without any in the file.
std::vector<glm::vec4> DefaultPaints(int count) {
    // Walks the hue circle in count equal steps, with h running from 0 up to but not including 6,
    // one unit per colour sector. x is the channel that rises or falls inside a sector. For count
    // 17 and i 3, h is about 1.06 and x about 0.94, which gives a yellow-green. A count of 0
    // returns an empty list without dividing.
    std::vector<glm::vec4> out;
    for (int i = 0; i < count; ++i) {
        const float h = static_cast<float>(i) / static_cast<float>(count) * 6.0f;
        const float x = 1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f);
        glm::vec3 c = h < 1 ? glm::vec3(1, x, 0) : h < 2 ? glm::vec3(x, 1, 0) : h < 3 ? glm::vec3(0, 1, x)
                    : h < 4 ? glm::vec3(0, x, 1) : h < 5 ? glm::vec3(x, 0, 1) : glm::vec3(1, 0, x);
        // Squeezes each channel from 0..1 into 0.15..0.9, so no paint is fully black or fully
        // saturated.
        out.emplace_back(0.15f + 0.75f * c, 1.0f);
    }
    return out;
}

constexpr int kMinPaints = 17;  // traffic buses draw from the first 17

// ---- templates

host::MaterialRef RoadMaterial(int stage) {
    // One tint per stage, in stage order. The index is not checked, so stage must be 0 to 3.
    static const glm::vec4 tints[4] = {{0.42f, 0.42f, 0.44f, 1}, {0.47f, 0.43f, 0.38f, 1}, {0.36f, 0.37f, 0.40f, 1},
                                       {0.30f, 0.30f, 0.33f, 1}};
    return host::MakeMaterial("Road_" + std::to_string(stage), tints[stage]);
}

// Builds one road piece: a mesh with a trigger box over its whole length and, on request, a solid
// box along each side. The RoadClass component goes on the root, next to the trigger, and is what
// the road manager's lists refer to.
RoadClass* PieceTemplate(host::Runtime& rt, const std::string& mesh, float length, const RoadTuning& t,
                         const host::MaterialRef& material, bool separators) {
    host::GameObject* root = rt.CreateTemplate(mesh);
    root->layer = t.roadLayer;
    root->AddComponent<host::MeshRenderer>(mesh, material);
    auto* trigger = root->AddComponent<host::BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = {t.pieceWidth, t.triggerHeight, length};
    // Boxes are centred on their middle, so lifting by half the height puts the bottom at the
    // piece's origin. A height of 20 covers 0 to 20.
    trigger->center = {0.0f, t.triggerHeight * 0.5f, 0.0f};
    if (separators)
        for (int side = 0; side < 2; ++side) {
            host::GameObject* s = rt.CreateTemplate(side == 0 ? "SeparatorLeft" : "SeparatorRight", root);
            s->tag = "Separator";
            // The two sides mirror each other about the centre line. With the default x of 14.5
            // and width of 1, the right box covers 14 to 15 and the left one -15 to -14.
            s->transform().localPosition = {side == 0 ? -t.separatorX : t.separatorX, 0.0f, 0.0f};
            auto* box = s->AddComponent<host::BoxCollider>();
            box->size = {t.separatorWidth, t.separatorHeight, length};
            box->center = {0.0f, t.separatorHeight * 0.5f, 0.0f};
        }
    return root->AddComponent<RoadClass>();
}

FuelObject* BarrelTemplate(host::Runtime& rt, const RoadTuning& t) {
    host::GameObject* root = rt.CreateTemplate("FuelBarrel");
    root->transform().localPosition = {0.0f, t.fuelY, 0.0f};
    root->AddComponent<host::MeshRenderer>(t.fuelMesh, host::MakeMaterial("FuelBarrel", glm::vec4(0.85f, 0.1f, 0.1f, 1)));
    auto* trigger = root->AddComponent<host::BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = t.fuelTriggerSize;
    auto* floating = root->AddComponent<FloatingItem>();
    floating->speed = t.fuelSpeed;
    floating->yPointPos = t.fuelHeights;
    auto* fuel = root->AddComponent<FuelObject>();
    // FuelObject gets the floating component of its own barrel, so both must sit in the same
    // template.
    fuel->floatItem = floating;
    return fuel;
}

}  // namespace

// Errors are gathered rather than thrown: ok turns false at a bad field and reading goes on, so
// one bad value does not cost the rest of the file. Only a root that is not an object stops at
// once, leaving out untouched.
bool RoadTuning::FromJson(const nlohmann::json& f, RoadTuning& out, std::string* error) {
    bool ok = true;
    if (!f.is_object()) {
        Fail(error, ok, "not a JSON object");
        return false;
    }
    ReadInt(f, "amount", out.amount, ok, error, 1, 15);
    ReadInt(f, "roadLayer", out.roadLayer, ok, error, 1, host::kLayerCount - 1);
    ReadFloat(f, "pieceWidth", out.pieceWidth, ok, error, true);
    ReadFloat(f, "triggerHeight", out.triggerHeight, ok, error, true);
    // The JSON is const, and indexing a const object with an absent key is undefined, so each
    // group is tested with contains before it is opened.
    if (f.contains("separator")) {
        const auto& s = f["separator"];
        ReadFloat(s, "x", out.separatorX, ok, error);
        ReadFloat(s, "width", out.separatorWidth, ok, error, true);
        ReadFloat(s, "height", out.separatorHeight, ok, error, true);
    }
    if (f.contains("lengths")) {
        const auto& l = f["lengths"];
        ReadFloat(l, "ordinary", out.ordinaryLength, ok, error, true);
        ReadFloat(l, "additional", out.additionalLength, ok, error, true);
        ReadFloat(l, "simpang", out.simpangLength, ok, error, true);
    }
    if (f.contains("stages")) {
        const auto& st = f["stages"];
        // The stage array has a fixed size, so a list of any other length is refused as a whole
        // and the stages already in out stay.
        if (!st.is_array() || st.size() != 4) {
            Fail(error, ok, "stages is not a list of 4 stages");
        } else {
            for (size_t i = 0; i < 4; ++i) {
                // Works on a copy of the current stage, so a key the file leaves out keeps its
                // earlier value.
                Stage s = out.stages[i];
                ReadStrings(st[i], "ordinary", s.ordinary, ok, error);
                ReadString(st[i], "additional", s.additional, ok, error);
                ReadStrings(st[i], "simpang", s.simpang, ok, error);
                out.stages[i] = s;
            }
        }
    }
    // Checked even when the file has no stages, since it judges the merged result. Stage 3 is the
    // city, the one stage that must supply an intersection.
    if (out.stages[3].simpang.empty()) Fail(error, ok, "the city stage has no intersection");
    if (f.contains("limit")) {
        ReadFloat(f["limit"], "offsetZ", out.limitOffsetZ, ok, error);
        ReadVec3(f["limit"], "size", out.limitSize, ok, error);
    }
    if (f.contains("fuel")) {
        const auto& u = f["fuel"];
        ReadString(u, "mesh", out.fuelMesh, ok, error);
        ReadFloat(u, "y", out.fuelY, ok, error);
        ReadVec3(u, "triggerSize", out.fuelTriggerSize, ok, error);
        ReadFloat(u, "speed", out.fuelSpeed, ok, error, true);
        ReadFloats(u, "yPointPos", out.fuelHeights, ok, error);
        ReadFloats(u, "xSpawnPosition", out.xSpawnPosition, ok, error);
    }
    if (f.contains("score")) {
        const auto& s = f["score"];
        ReadFloat(s, "highestSpeed", out.highestSpeed, ok, error);
        ReadFloat(s, "highspeedThreshold", out.highspeedThreshold, ok, error);
        ReadInt(s, "parapapSpeedThreshold", out.parapapSpeedThreshold, ok, error, 0, 100000);
    }
    if (f.contains("bus")) {
        const auto& b = f["bus"];
        // Read into a copy first, so a list with one or three names leaves the existing pair in
        // place.
        std::vector<std::string> meshes = out.meshVariation;
        ReadStrings(b, "meshVariation", meshes, ok, error);
        if (meshes.size() == 2) out.meshVariation = meshes;
        else Fail(error, ok, "meshVariation needs the two bodies");
        std::vector<std::string> paints;
        ReadStrings(b, "paints", paints, ok, error, true);
        std::vector<glm::vec4> colours;
        for (const auto& p : paints) {
            glm::vec4 c;
            if (!ParseColour(p, c)) {
                Fail(error, ok, "paint \"" + p + "\" is not a #rrggbb colour");
                // One unreadable colour drops the whole list: if the first entry is good and the
                // second bad, neither is used. The paints already in out then stay.
                colours.clear();
                break;
            }
            colours.push_back(c);
        }
        if (!colours.empty()) out.busPaints = std::move(colours);
    }
    return ok;
}

RoadTuning RoadTuning::Load(const std::filesystem::path& file) { return host::LoadTuning<RoadTuning>(file); }

RoadTuning RoadTuning::Load() { return Load(host::TuningFiles::PathOf(kFileName)); }

// Refills the road manager's lists from the tuning. The lists are cleared first, so a second call
// replaces the entries instead of adding to them.
void BuildRoadTemplates(host::Runtime& rt, RoadManager& road, const RoadTuning& t) {
    // Same order as the tuning's stages: entry 0 is panturaRoads and entry 3 is kotaRoads.
    // Changing one order without the other would give a stage the wrong meshes and tint.
    std::vector<host::Ref<RoadClass>>* ordinary[4] = {&road.panturaRoads, &road.kampoengRoads, &road.cipaliRoads,
                                                      &road.kotaRoads};
    road.addRoads.clear();
    road.simpangKota.clear();
    for (int s = 0; s < 4; ++s) {
        const RoadTuning::Stage& stage = t.stages[static_cast<size_t>(s)];
        const host::MaterialRef material = RoadMaterial(s);
        ordinary[s]->clear();
        for (const std::string& mesh : stage.ordinary)
            ordinary[s]->emplace_back(PieceTemplate(rt, mesh, t.ordinaryLength, t, material, true));
        // Exactly one long piece per stage, so an index into addRoads is also the stage number.
        road.addRoads.emplace_back(PieceTemplate(rt, stage.additional, t.additionalLength, t, material, true));
        for (const std::string& mesh : stage.simpang)
            road.simpangKota.emplace_back(PieceTemplate(rt, mesh, t.simpangLength, t, material, false));
    }
}

World BuildWorld(host::Runtime& rt, host::GameObject* bus, const WorldOptions& options) {
    const RoadTuning& t = options.tuning;
    host::BuildScope build;
    World w;
    w.root = rt.CreateObject("World");

    // the zone behind the bus that removes what the bus has passed
    w.limit = rt.CreateObject("Limit", bus);
    w.limit->tag = RoadClass::kLimitTag;
    // With a bus this offset is relative to it, so the zone keeps its distance as the bus drives.
    // The default of -30 puts it 30 units back.
    w.limit->transform().localPosition = {0.0f, 0.0f, t.limitOffsetZ};
    auto* zone = w.limit->AddComponent<host::BoxCollider>();
    zone->isTrigger = true;
    zone->size = t.limitSize;
    zone->center = {0.0f, t.limitSize.y * 0.5f, 0.0f};
    if (bus) w.limit->layer = bus->layer;  // no pairs with the bus's own colliders
    w.limit->AddComponent<host::Rigidbody>();  // its own pairs: the bus hears nothing of them
    // Leaves the road layer paired with the zone's layer alone. With the road on 12 and the zone
    // on 3, the flag is false for 3 and true for every other layer. If both shared a layer, the
    // loop would cut the bus's layer off from all others, so it is skipped.
    if (t.roadLayer != w.limit->layer) {
        for (int layer = 0; layer < host::kLayerCount; ++layer)
            host::Physics::IgnoreLayerCollision(t.roadLayer, layer, layer != w.limit->layer);
    }

    w.road = rt.CreateObject("RoadManager", w.root)->AddComponent<RoadManager>();
    w.road->amount = t.amount;
    BuildRoadTemplates(rt, *w.road, t);

    w.fuelBarrel = BarrelTemplate(rt, t);
    w.game = rt.CreateObject("GameManager", w.root)->AddComponent<GameManager>();
    w.game->fuelBarrel = w.fuelBarrel;
    w.game->xSpawnPosition = t.xSpawnPosition;
    w.game->meshVariation = t.meshVariation;
    std::vector<glm::vec4> paints = t.busPaints;
    // Tops the list up to the minimum and keeps the file's paints in front. With 5 paints given,
    // defaults 5 to 16 are appended, making 17. A longer list is used in full.
    if (static_cast<int>(paints.size()) < kMinPaints) {
        const std::vector<glm::vec4> more = DefaultPaints(kMinPaints);
        paints.insert(paints.end(), more.begin() + static_cast<long>(paints.size()), more.end());
    }
    for (size_t i = 0; i < paints.size(); ++i) {
        host::MaterialRef m = host::MakeMaterial("BusPaint_" + std::to_string(i));
        m->paint = paints[i];
        w.game->busMaterial.push_back(m);
    }
    host::MeshRenderer* body = options.busBody;
    // Used when the caller named no body. The match must start at position 0, so "Bus_DEF" fits
    // and "MiniBus_A" does not, and the first fit wins. Without a fit, or without a bus, body
    // stays null.
    if (!body && bus) {
        std::vector<host::MeshRenderer*> renderers;
        bus->GetComponentsInChildren(renderers, true);
        for (host::MeshRenderer* r : renderers)
            if (!body && r->mesh.rfind("Bus_", 0) == 0) body = r;
    }
    // One renderer holds both mesh and material here, so it fills both fields.
    w.game->busFilter = body;
    w.game->busRenderer = body;

    w.score = rt.CreateObject("ScoreManager", w.root)->AddComponent<ScoreManager>();
    w.score->highestSpeed = t.highestSpeed;
    w.score->highspeedThreshold = t.highspeedThreshold;
    w.score->parapapSpeedThreshold = t.parapapSpeedThreshold;
    // Sits on the score manager's own object, so the two share one lifetime.
    w.dashBoard = w.score->gameObject()->AddComponent<UIDashBoard>();

    w.kids = rt.CreateObject("KidManager", w.root)->AddComponent<KidManager>();
    w.tutorial = rt.CreateObject("TutorialManager", w.root)->AddComponent<TutorialManager>();
    return w;
}

}  // namespace scenes
