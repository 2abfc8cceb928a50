/*
 * Implements the lookups and calculations behind the scene data a renderer reads. Material
 * properties with reserved names go to fields, and the rest go to maps searched by name. The
 * camera code picks the main camera among the live components and chains view and projection
 * matrices to turn world points into pixels. Render settings live on an object in the current
 * runtime's template scene, found or created on demand and then cached.
 */
#include "host/Render.h"

#include "host/Runtime.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace host {

// ---------------------------------------------------------------- Material

void Material::SetMapFloat(std::string_view property, float value) {
    // The map compares string_view keys directly, so a std::string is built only when a property
    // is first added.
    auto it = floats_.find(property);
    if (it == floats_.end()) floats_.emplace(std::string(property), value);
    else it->second = value;
}

float Material::GetMapFloat(std::string_view property, float fallback) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? fallback : it->second;
}

// Integers are stored as floats and rounded on reading: 2.5 gives 3 and -2.5 gives -3. Whole
// numbers beyond 16777216 may not come back exactly.
int Material::GetInt(std::string_view property, int fallback) const {
    if (const int axis = CurveAxis(property); axis >= 0)
        return curveSet_[axis] ? static_cast<int>(std::lround(curve_[axis])) : fallback;
    auto it = floats_.find(property);
    return it == floats_.end() ? fallback : static_cast<int>(std::lround(it->second));
}

void Material::SetColor(std::string_view property, const glm::vec4& value) {
    // These two names stand for the public fields and never enter the map, so a direct write to
    // the field and a SetColor cannot disagree.
    if (property == "_Color") {
        color = value;
        return;
    }
    if (property == "_PaintColor") {
        paint = value;
        return;
    }
    auto it = colors_.find(property);
    if (it == colors_.end()) colors_.emplace(std::string(property), value);
    else it->second = value;
}

glm::vec4 Material::GetColor(std::string_view property, const glm::vec4& fallback) const {
    // The two field colours always have a value, so fallback is not used for them.
    if (property == "_Color") return color;
    if (property == "_PaintColor") return paint;
    auto it = colors_.find(property);
    return it == colors_.end() ? fallback : it->second;
}

// The two field colours always count as present, a curve name only once it has been set.
bool Material::HasProperty(std::string_view property) const {
    if (const int axis = CurveAxis(property); axis >= 0) return curveSet_[axis];
    return property == "_Color" || property == "_PaintColor" || floats_.count(property) || colors_.count(property);
}

// ---------------------------------------------------------------- MeshRenderer

Material& MeshRenderer::material() {
    if (!ownsMaterial_) {
        // Other holders keep the old material; this renderer's pointer moves to the copy. With no
        // material to copy, a default one is made.
        sharedMaterial = sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
        ownsMaterial_ = true;
    }
    return *sharedMaterial;
}

// ---------------------------------------------------------------- Camera

Camera* Camera::main() {
    // Scans the live components at each call, so callers needing the camera repeatedly should keep
    // the result. Null without a runtime or an enabled camera.
    Runtime* rt = Runtime::CurrentOrNull();
    if (!rt) return nullptr;
    Camera* best = nullptr;
    for (Component* c : rt->liveComponents()) {
        if (!c || !c->isActiveAndEnabled()) continue;
        auto* cam = ComponentCast<Camera>(c);
        if (cam && (!best || cam->depth > best->depth)) best = cam;
    }
    return best;
}

glm::mat4 Camera::worldToCameraMatrix() const {
    // The scene looks along +z; the GL view space looks along -z.
    const Transform& t = transform();
    // Only position and rotation enter the matrix; the object's scale does not affect the view.
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // The flip comes after the inverse, in camera space: a point 10 units ahead has z = 10 there
    // and becomes -10.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    // The projection divides by the aspect, so zero, negative or NaN values fall back to 1.
    const float a = aspect > 1e-6f ? aspect : 1.0f;
    return glm::perspective(glm::radians(fieldOfView), a, nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, const glm::vec2& screenSize) const {
    const float aspect = screenSize.y > 0.0f ? screenSize.x / screenSize.y : 1.0f;
    const glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projectionMatrix(aspect) * view;
    // clip.w is the distance ahead, so near zero the point lies in the camera's own plane and the
    // division below would blow up.
    if (std::fabs(clip.w) < 1e-6f) return {0.0f, 0.0f, -view.z};
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // Maps -1..1 to pixels: on a 1920 by 1080 screen the centre, 0 and 0, gives 960 and 540. A
    // point behind the camera still gets x and y, mirrored, so callers must check that z is
    // positive.
    return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (ndc.y * 0.5f + 0.5f) * screenSize.y, -view.z};
}

// ---------------------------------------------------------------- RenderSettings

namespace {
// Keeps the settings of one runtime alive exactly as long as that runtime: it sits on an
// object of the runtime's template scene, which never gets callbacks.
class RenderSettingsHolder : public Behaviour<RenderSettingsHolder> {
public:
    RenderSettings settings;
};

// Remembers the holder along with the runtime it was found in, sparing a search at each call.
struct HolderCache {
    Runtime* runtime = nullptr;
    Ref<RenderSettingsHolder> holder;
};
HolderCache& Cache() {
    static HolderCache cache;
    return cache;
}
}  // namespace

RenderSettings& RenderSettings::Current() {
    Runtime* rt = Runtime::CurrentOrNull();
    if (!rt) {
        // Without a runtime, all callers share this one set, which lasts until the program ends.
        static RenderSettings detached;
        return detached;
    }
    HolderCache& cache = Cache();
    // A different runtime or an empty holder forces a new search.
    if (cache.holder && cache.runtime == rt) return cache.holder->settings;
    RenderSettingsHolder* found = nullptr;
    // The name alone is not enough: a root so named but without the holder component is passed
    // over.
    for (auto& root : rt->templateScene().roots())
        if (root->name == "RenderSettings")
            if ((found = root->GetComponent<RenderSettingsHolder>())) break;
    if (!found) found = rt->CreateTemplate("RenderSettings")->AddComponent<RenderSettingsHolder>();
    cache.runtime = rt;
    cache.holder = found;
    return found->settings;
}

// Assigns over the existing object, so references from Current() stay usable; the sky and the
// debug lines are cleared as well.
void RenderSettings::Reset() { Current() = RenderSettings{}; }

// ---------------------------------------------------------------- skies

glm::vec3 SkySunDirection(const Material& sky) {
    // Both angles are in degrees, and the result has length 1. The defaults 45 and 40 give about
    // (0.54, 0.64, 0.54).
    const float az = glm::radians(sky.GetFloat("_Rotation", 45.0f));
    const float alt = glm::radians(sky.GetFloat("_SunAltitude", 40.0f));
    return {std::sin(az) * std::cos(alt), std::sin(alt), std::cos(az) * std::cos(alt)};
}

void RenderSettings::AddDebugLine(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color) {
    const long long frame = Time::frameCount();
    // Old lines are removed only here, so they remain in the list until the next add; a reader has
    // to compare frame to know which are current.
    std::erase_if(debugLines, [frame](const DebugLine& l) { return l.frame != frame; });
    debugLines.push_back({from, to, color, frame});
}

}  // namespace host
