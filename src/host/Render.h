#pragma once
// What the scene tells the renderer: mesh renderers with materials, cameras, lights and
// projectors, and the scene-wide render settings (ambient light, fog, sky). No drawing
// happens here; headless runs carry the same data and simply never draw it. A mesh is
// named by a string; the renderer that draws the scene keeps the catalogue of names.
#include "host/Object.h"

#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class BlendMode { Opaque, Alpha, Additive };

// A material: colours and named float and colour properties. Shared between renderers
// through a MaterialRef; MeshRenderer::material() makes a renderer's own copy.
//
// Catalogue meshes carry their own colours: leave `color` white unless the whole model is
// to be tinted; `paint` colours only the parts the mesh marks as painted.
//
// Properties the renderer reads:
//   "_Color"          colour multiplying the whole mesh (also `color`)
//   "_PaintColor"     colour of the painted parts (also `paint`)
//   "_xCurve" "_yCurve"  world bend sideways and vertically with distance from the camera
//   "_BlinkPeriod"    seconds; an emissive material blinks with this period
//   "_Glow"           size of the halo drawn around an emissive renderer (0: none)
// Sky materials (RenderSettings::skybox): colours "_TopColor", "_HorizonColor",
//   "_GroundColor", "_SunColor", "_SunTint" (multiplies the sun light of the scene);
//   floats "_Rotation" (degrees about y), "_SunAltitude" (degrees), "_Clouds" (0..1),
//   "_Stars" (0..1).
class Material {
public:
    Material() = default;
    explicit Material(std::string materialName, glm::vec4 c = glm::vec4(1.0f))
        : name(std::move(materialName)), color(c) {}

    std::string name;
    glm::vec4 color{1.0f};
    glm::vec4 paint{1.0f};
    bool emissive = false;  // drawn at full brightness, unlit (lamps, glowing signs)
    BlendMode blend = BlendMode::Opaque;

    // (inline, so that the bend's names, always given as literals, cost nothing)
    void SetFloat(std::string_view property, float value) {
        if (const int axis = CurveAxis(property); axis >= 0) {
            curve_[axis] = value;
            curveSet_[axis] = true;
        } else {
            SetMapFloat(property, value);
        }
    }
    float GetFloat(std::string_view property, float fallback = 0.0f) const {
        if (const int axis = CurveAxis(property); axis >= 0) return curveSet_[axis] ? curve_[axis] : fallback;
        return GetMapFloat(property, fallback);
    }
    void SetInt(std::string_view property, int value) { SetFloat(property, static_cast<float>(value)); }
    int GetInt(std::string_view property, int fallback = 0) const;
    void SetColor(std::string_view property, const glm::vec4& value);
    glm::vec4 GetColor(std::string_view property, const glm::vec4& fallback = glm::vec4(1.0f)) const;
    bool HasProperty(std::string_view property) const;

private:
    // "_xCurve" -> 0, "_yCurve" -> 1, anything else -> -1
    static constexpr int CurveAxis(std::string_view property) {
        if (property.size() != 7 || property[0] != '_' || property.substr(2) != "Curve") return -1;
        return property[1] == 'x' ? 0 : property[1] == 'y' ? 1 : -1;
    }
    void SetMapFloat(std::string_view property, float value);
    float GetMapFloat(std::string_view property, float fallback) const;
    // The world bend is written to every bent material every frame and read by every draw:
    // it has fields of its own instead of entries of the map.
    float curve_[2] = {0.0f, 0.0f};
    bool curveSet_[2] = {false, false};
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, glm::vec4, std::less<>> colors_;
};
using MaterialRef = std::shared_ptr<Material>;

inline MaterialRef MakeMaterial(std::string name, glm::vec4 color = glm::vec4(1.0f)) {
    return std::make_shared<Material>(std::move(name), color);
}

// Draws a mesh of the catalogue at its object's transform.
class MeshRenderer : public Behaviour<MeshRenderer> {
public:
    MeshRenderer() = default;
    MeshRenderer(std::string meshName, MaterialRef mat) : mesh(std::move(meshName)), sharedMaterial(std::move(mat)) {}
    MeshRenderer(const MeshRenderer& other)
        : Behaviour<MeshRenderer>(other), mesh(other.mesh), sharedMaterial(other.sharedMaterial) {}

    std::string mesh;            // catalogue name; unknown names draw nothing
    MaterialRef sharedMaterial;  // null: plain white

    // This renderer's own material: the first call copies the shared one, later changes
    // affect only this renderer. A spawned copy starts sharing again and copies anew.
    Material& material();
    const Material* materialOrNull() const { return sharedMaterial.get(); }

private:
    bool ownsMaterial_ = false;
};

// Editable data of a mesh: its texture coordinates, shared by every holder of the mesh.
struct MeshData {
    std::vector<glm::vec2> uv;
};
using MeshDataRef = std::shared_ptr<MeshData>;

// Holds the mesh data of a static renderer.
class MeshFilter : public Behaviour<MeshFilter> {
public:
    MeshDataRef sharedMesh;
};

// Holds the mesh data of a skinned (animated) renderer.
class SkinnedMeshRenderer : public Behaviour<SkinnedMeshRenderer> {
public:
    MeshDataRef sharedMesh;
};

// A view into the scene. The renderer draws through the main camera: the active, enabled
// camera with the highest depth (the first one found on a tie).
class Camera : public Behaviour<Camera> {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1500.0f;
    float depth = 0.0f;

    static Camera* main();

    glm::mat4 worldToCameraMatrix() const;  // view matrix (looks along the object's +z)
    glm::mat4 projectionMatrix(float aspect) const;
    // World point to screen pixels (origin bottom-left); z is the distance ahead.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, const glm::vec2& screenSize) const;
};

enum class LightType { Directional, Spot, Point };

// The sun (directional, shining along the object's +z) or a lamp (spot or point).
class Light : public Behaviour<Light> {
public:
    LightType type = LightType::Directional;
    glm::vec4 color{1.0f};
    float intensity = 1.0f;
    float range = 60.0f;      // spot and point
    float spotAngle = 40.0f;  // full cone angle, degrees
};

// Projects its material's colour along the object's +z onto what lies in front (a pool
// of light on the ground).
class Projector : public Behaviour<Projector> {
public:
    MaterialRef material;
    float fieldOfView = 40.0f;
    float farClipPlane = 90.0f;
};

enum class FogMode { Linear, Exponential, ExponentialSquared };

// Scene-wide settings: ambient light, distance fog and the sky. One set per runtime.
// With a sky set, the fog takes the sky's "_HorizonColor" so the far road melts into it.
struct RenderSettings {
    glm::vec4 ambientLight{0.45f, 0.45f, 0.5f, 1.0f};
    bool fog = true;
    glm::vec4 fogColor{0.72f, 0.78f, 0.85f, 1.0f};
    FogMode fogMode = FogMode::Linear;
    float fogDensity = 0.002f;
    float fogStartDistance = 250.0f;
    float fogEndDistance = 1100.0f;
    MaterialRef skybox;  // null: a plain day sky
    // A crash's shake of the camera, 1 at its start: drawing only (the renderer shakes the
    // view and lets it die away in a third of a second; the game never reads it).
    float cameraShake = 0.0f;

    // Debug lines over the scene; each is drawn in the frame it was added in.
    struct DebugLine {
        glm::vec3 from, to;
        glm::vec4 color;
        long long frame;
    };
    std::vector<DebugLine> debugLines;
    // Adds a line for this frame, dropping those of earlier frames.
    void AddDebugLine(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color);

    static RenderSettings& Current();  // of the current runtime; fresh for each runtime
    static void Reset();               // back to the defaults
};

// Direction towards the sun of a sky material ("_Rotation" is its azimuth from +z
// towards +x, "_SunAltitude" its height), so a scene can aim its sun light to match.
glm::vec3 SkySunDirection(const Material& sky);

}  // namespace host
