#pragma once
// Draws the 3D scene of the current runtime through its main camera: every active mesh
// renderer, instanced per catalogue mesh (one draw call per mesh in use), then the soft
// ground shadows, the sky and the blended objects; a projector's light is a pool of light
// laid on the road ahead of it.
#include "render/Catalogue.h"
#include "render/Gl.h"
#include "render/Shaders.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <future>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {
class Runtime;
class GameObject;
class Material;
}  // namespace host

namespace render {

struct FrameStats {
    int drawCalls = 0;
    int instances = 0;
    long long triangles = 0;
};

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Starts building the mesh catalogue on a worker thread (no GL needed), so that it
    // overlaps with making the window and its context.
    void Prepare();
    // Compiles the shaders and uploads the whole mesh catalogue (built here when Prepare
    // was not called).
    bool Init(GlslDialect dialect, std::string* error);
    // Draws into the bound framebuffer (viewport width × height, already cleared or not).
    void Render(host::Runtime& rt, int width, int height);

    bool HasMesh(const std::string& name) const { return index_.count(name) > 0; }
    size_t MeshCount() const { return meshes_.size(); }
    const FrameStats& stats() const { return stats_; }
    // What to clear the frame to: the sky's colour a little below the horizon, which a
    // pixel under the sky's floor (a crack between two road pieces) shows in its place.
    static glm::vec3 BackdropColour();
    // The bend factor: offset = curve × distance² × bendScale.
    static constexpr float kBendScale = 0.00022f;
    // A road piece wholly beyond this distance ahead is drawn with its far variant.
    static constexpr float kDetailDistance = 300.0f;

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei opaqueCount = 0;   // opaque triangles first
        GLsizei shadowStart = 0;   // then the ground-shadow triangles
        GLsizei shadowCount = 0;
        GLenum indexType = GL_UNSIGNED_INT;  // 16-bit indices where the mesh has few enough vertices
        GLsizei indexSize = 4;
        glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
        int far = -1;  // the far variant's index, if it has one
        bool shell = false;  // a closed vehicle body: not drawn from inside (see Visit)
    };
    struct Instance {
        glm::vec4 row[3];
        glm::vec4 color;
        glm::vec4 paint;
        glm::vec4 params;
    };
    struct Blended {
        int mesh;
        float depth;
        bool additive;
        Instance instance;
    };
    struct Spot {
        glm::vec3 position, direction, color;
        float range, cosOuter, cosInner, distance;
    };
    struct Frame;

    void Visit(host::GameObject* object, const glm::mat4& parent, Frame& f, bool inside);
    void Collect(host::Runtime& rt, Frame& f);
    // A crash's camera shake on the view (RenderSettings::cameraShake), dying away.
    static void Shake(host::Runtime& rt, Frame& f);
    void BindInstances(const GpuMesh& mesh, size_t firstInstance);
    void ShadeSky(const Frame& f, const host::Material* sky, GLuint target, int width, int height, int lowest);
    void LaySky(int width, int height, int lowest);
    int SkyFloor(const Frame& f, int width, int height) const;
    static constexpr float kCoveredGround = 60.0f;
    static constexpr int kFloorMargin = 8;
    void WarmUp();
    bool skySmall_ = false;
    bool EnsureSkyTarget(int width, int height);
    void DrawDebugLines(const Frame& f, long long frame);
    void SetupWorldUniforms(const Frame& f);
    float FogAt(float distance) const;  // the fog's share at this distance, as the shader has it
    static constexpr float kPoolHeight = 0.06f;  // the light pool lies just over the road
    static constexpr float kPoolLength = 64.0f;  // the pool mesh's reach
    static constexpr float kPoolSpread = 0.42f;  // and its widening per unit of reach
    int poolMesh_ = -1;
    static constexpr int kCloudSize = 256;
    static std::vector<std::vector<uint8_t>> CloudNoise();  // levels 0..8
    void MakeCloudTexture(const std::vector<std::vector<uint8_t>>& levels);

    // uniform locations of a world program
    struct WorldProgram {
        GLuint id = 0;
        GLint view, projection, time, bend, camera, sunDir, sunColor, ambient, skyTop, skyHorizon, glow, fog, fogColor,
            spotCount, spotPos, spotDir, spotColor, pass;
    };
    bool BuildWorld(WorldProgram& p, GlslDialect dialect, const char* defines, std::string* error);
    static constexpr int kWarmStates = 4;  // opaque, shadow, see-through, additive
    void WarmStates(const WorldProgram& p, const Frame& f, size_t instance, int first, int count);
    int spotStatesWarmed_ = kWarmStates;
    long long framesDrawn_ = 0;

    std::future<Catalogue> catalogue_;
    std::future<std::vector<std::vector<uint8_t>>> clouds_;
    WorldProgram world_[2];  // [0] lit per vertex, [1] with headlight pools per pixel
    const WorldProgram* active_ = &world_[0];
    GLuint skyProgram_ = 0, skyVao_ = 0, instanceVbo_ = 0, cloudTexture_ = 0;
    GLuint lineProgram_ = 0, lineVao_ = 0, lineVbo_ = 0;
    // The sky is smooth: it is shaded at a quarter of the screen's width and height and
    // stretched over what the world leaves showing (a software renderer pays per pixel).
    static constexpr int kSkyDivisor = 4;
    GLuint skyFbo_ = 0, skyTexture_ = 0, compositeProgram_ = 0;
    GLint compositeSky_ = -1;
    int skyW_ = 0, skyH_ = 0;
    GLint lineViewProj_ = -1;
    size_t instanceCapacity_ = 0;
    std::vector<GpuMesh> meshes_;
    std::unordered_map<std::string, int> index_;
    struct Opaque {
        float depth;  // nearest point ahead of the camera
        Instance instance;
    };
    std::vector<std::vector<Opaque>> buckets_;
    std::vector<int> order_;  // meshes front to back by their nearest instance
    std::vector<Blended> blended_;
    std::vector<Instance> upload_;
    std::vector<size_t> firstInstance_;
    std::vector<Spot> spots_;
    FrameStats stats_;
    struct {
        GLint invViewProj, top, horizon, ground, sun, sunDir, rotation, clouds, time, drop, noise;
    } s_{};
};

}  // namespace render
