/*
 * Draws the 3D scene of a frame with OpenGL: it walks the live objects into lists of instances,
 * uploads them in one buffer, then draws solid bodies, ground shadows, sky, blended objects and
 * debug lines in that order. Prepare starts the mesh and noise work on other threads; Init waits
 * for the results and makes the GL objects, so it must succeed before Render. Within a frame,
 * Collect fills `buckets_` and `blended_`, Render sorts them into `upload_`, and each draw finds
 * its instances there by offset. `active_` must point to a world program before SetupWorldUniforms
 * runs. ShadeSky must precede LaySky, with the same lowest row.
 */
#include "render/SceneRenderer.h"

#include "host/Render.h"
#include "host/Runtime.h"
#include "render/Catalogue.h"
#include "render/StartupWork.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace render {

namespace {

// Upper bound on the lamps sent to the shader. Render sorts the lamps by distance first, so of 11
// lamps the nearest 8 stay.
constexpr int kMaxSpots = 8;

glm::vec3 Rgb3(const glm::vec4& c) { return glm::vec3(c); }
// Perceived brightness. The weights add up to 1, so white gives 1 and a grey gives its own value.
float Luma(const glm::vec3& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// The product applies from right to left: scale, then rotation, then translation, so a scale never
// stretches the object's offset from its parent.
glm::mat4 LocalMatrix(const host::Transform& t) {
    return glm::translate(glm::mat4(1.0f), t.localPosition) * glm::mat4_cast(t.localRotation) *
           glm::scale(glm::mat4(1.0f), t.localScale);
}

}  // namespace

// What one frame's steps hand to each other. Render makes a new one each time, so lamps and `drop`
// start empty; WarmUp gets by with the defaults and sets the projection alone.
struct SceneRenderer::Frame {
    double time = 0.0;
    glm::mat4 view{1.0f}, projection{1.0f};
    glm::vec3 cameraPosition{0.0f};
    // tanX and tanY are the tangents of half the view angles: at depth d the view reaches d * tanX
    // to either side, which is what Visit culls against.
    float nearPlane = 0.3f, farPlane = 1000.0f, tanX = 1.0f, tanY = 1.0f;
    // The first directional light met in the walk, null if there is none. It marks that
    // sunDirection and sunColor were taken from a light.
    const host::Light* sun = nullptr;
    glm::vec3 sunDirection{0.3f, 0.8f, 0.5f};
    glm::vec3 sunColor{1.0f};
    std::vector<Spot> spots;
    float drop = 0.0f;  // the strongest downward bend ("_yCurve" < 0) of anything drawn
};

// The GL context must still be current here. A std::async future waits for its job when it is
// destroyed, so a renderer that was prepared but never initialised blocks at its end until both
// jobs are done.
SceneRenderer::~SceneRenderer() {
    for (GpuMesh& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    if (cloudTexture_) glDeleteTextures(1, &cloudTexture_);
    for (WorldProgram& p : world_)
        if (p.id) glDeleteProgram(p.id);
    if (skyProgram_) glDeleteProgram(skyProgram_);
    if (lineProgram_) glDeleteProgram(lineProgram_);
    if (compositeProgram_) glDeleteProgram(compositeProgram_);
    if (skyTexture_) glDeleteTextures(1, &skyTexture_);
    if (skyFbo_) glDeleteFramebuffers(1, &skyFbo_);
    if (lineVbo_) glDeleteBuffers(1, &lineVbo_);
    if (lineVao_) glDeleteVertexArrays(1, &lineVao_);
}

// Both world programs come from the same sources and differ in `defines` alone. A uniform that a
// variant lacks gets location -1, which glUniform calls ignore, so one struct of locations serves
// both.
bool SceneRenderer::BuildWorld(WorldProgram& p, GlslDialect dialect, const char* defines, std::string* error) {
    p.id = BuildProgram(shaders::kWorldVertex, shaders::kWorldFragment, dialect, error, defines);
    if (!p.id) return false;
    const GLuint w = p.id;
    p.view = glGetUniformLocation(w, "uView");
    p.projection = glGetUniformLocation(w, "uProjection");
    p.time = glGetUniformLocation(w, "uTime");
    p.bend = glGetUniformLocation(w, "uBendScale");
    p.camera = glGetUniformLocation(w, "uCameraPosition");
    p.sunDir = glGetUniformLocation(w, "uSunDirection");
    p.sunColor = glGetUniformLocation(w, "uSunColor");
    p.ambient = glGetUniformLocation(w, "uAmbient");
    p.skyTop = glGetUniformLocation(w, "uSkyTop");
    p.skyHorizon = glGetUniformLocation(w, "uSkyHorizon");
    p.glow = glGetUniformLocation(w, "uGlowAmount");
    p.fog = glGetUniformLocation(w, "uFog");
    p.fogColor = glGetUniformLocation(w, "uFogColor");
    // SetupWorldUniforms reads this location to tell whether the program takes lamps at all; below
    // zero it skips packing them.
    p.spotCount = glGetUniformLocation(w, "uSpotCount");
    p.spotPos = glGetUniformLocation(w, "uSpotPosition");
    p.spotDir = glGetUniformLocation(w, "uSpotDirection");
    p.spotColor = glGetUniformLocation(w, "uSpotColor");
    p.pass = glGetUniformLocation(w, "uPass");
    return true;
}

// The valid() tests keep a second call from starting a job again while its result is still waiting
// to be fetched. Init calls this too, so an earlier call merely lets the work overlap with other
// start-up steps.
void SceneRenderer::Prepare() {
    if (!catalogue_.valid())
        catalogue_ = std::async(std::launch::async, [] {
            GiveWayToMainThread();
            return BuildCatalogue();
        });
    if (!clouds_.valid())
        clouds_ = std::async(std::launch::async, [] {
            GiveWayToMainThread();
            return CloudNoise();
        });
}

// Stops at the first program that fails to build and returns false. What was made up to then stays
// in the members, where the destructor finds and deletes it.
bool SceneRenderer::Init(GlslDialect dialect, std::string* error) {
    Prepare();
    if (!BuildWorld(world_[0], dialect, nullptr, error)) return false;
    // Render picks this variant in frames that have at least one lamp, and the plain one
    // otherwise.
    if (!BuildWorld(world_[1], dialect, "#define SPOTS\n", error)) return false;
    skyProgram_ = BuildProgram(shaders::kSkyVertex, shaders::kSkyFragment, dialect, error);
    if (!skyProgram_) return false;
    compositeProgram_ = BuildProgram(shaders::kSkyCompositeVertex, shaders::kSkyCompositeFragment, dialect, error);
    if (!compositeProgram_) return false;
    compositeSky_ = glGetUniformLocation(compositeProgram_, "uSky");
    lineProgram_ = BuildProgram(shaders::kLineVertex, shaders::kLineFragment, dialect, error);
    if (!lineProgram_) return false;
    lineViewProj_ = glGetUniformLocation(lineProgram_, "uViewProjection");
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    // A line vertex is 7 floats, 28 bytes: three of position, then four of colour starting at byte
    // 12. DrawDebugLines and WarmUp write this same layout.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);

    const GLuint s = skyProgram_;
    // Filled by position, so these calls must stay in the order in which the struct declares its
    // members.
    s_ = {glGetUniformLocation(s, "uInverseViewProjection"), glGetUniformLocation(s, "uTop"),
          glGetUniformLocation(s, "uHorizon"),               glGetUniformLocation(s, "uGround"),
          glGetUniformLocation(s, "uSun"),                   glGetUniformLocation(s, "uSunDirection"),
          glGetUniformLocation(s, "uRotation"),              glGetUniformLocation(s, "uClouds"),
          glGetUniformLocation(s, "uTime"),                  glGetUniformLocation(s, "uHorizonDrop"),
          glGetUniformLocation(s, "uCloudNoise")};
    // Waits for the noise job if it is still running. The upload happens here because the GL
    // context is current on this thread, not on the worker.
    MakeCloudTexture(clouds_.get());

    glGenBuffers(1, &instanceVbo_);
    // Has no attributes: the sky is drawn without a vertex buffer, but a core profile still
    // demands that some vertex array be bound.
    glGenVertexArrays(1, &skyVao_);

    Catalogue catalogue = catalogue_.get();
    meshes_.reserve(catalogue.size());
    for (auto& [name, data] : catalogue) {
        // opaque triangles first, ground shadows after, so one mesh serves both passes
        std::vector<uint32_t> opaque, shadow;
        opaque.reserve(data.indices.size());
        // The bound i + 2 drops an incomplete triangle at the end rather than reading past the
        // indices.
        for (size_t i = 0; i + 2 < data.indices.size(); i += 3) {
            const uint32_t a = data.indices[i];
            // The surface is the top byte of the colour, so 0xC0000000 gives 192, Shadow. The
            // first vertex decides for the whole triangle; a mesh must not mix Shadow with other
            // surfaces inside one.
            const bool isShadow = (data.vertices[a].color >> 24) == Shadow;
            auto& dst = isShadow ? shadow : opaque;
            dst.insert(dst.end(), {a, data.indices[i + 1], data.indices[i + 2]});
        }
        GpuMesh m;
        m.opaqueCount = static_cast<GLsizei>(opaque.size());
        // Counted in indices, not bytes. Render multiplies by indexSize: 300 opaque indices of 2
        // bytes put the shadows at byte 600.
        m.shadowStart = m.opaqueCount;
        m.shadowCount = static_cast<GLsizei>(shadow.size());
        opaque.insert(opaque.end(), shadow.begin(), shadow.end());
        m.boundsMin = data.boundsMin;
        m.boundsMax = data.boundsMax;
        // Vehicle bodies that Visit hides while the eye is within their bounds. rfind(prefix, 0)
        // == 0 is a prefix test, whereas "Tanker" must match whole. Visit asks the mesh an object
        // names, before any swap for the far one, so the flag matters on that mesh.
        m.shell = (name.rfind("Bus_", 0) == 0 && name != "Bus_Cabin") || name.rfind("Car_", 0) == 0 ||
                  name.rfind("Truck_", 0) == 0 || name == "Tanker";

        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        // Normalised, so bytes arrive in the shader as 0 to 1: the surface Glass, 128, reads as
        // about 0.502 and Paint, 255, as 1.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, color)));
        glGenBuffers(1, &m.ibo);
        // The vertex array records this binding, so m.vao has to be bound by now; the draws later
        // bind the vertex array alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        // 65536 vertices have 65535 as their highest index, the largest that 16 bits hold. The
        // other branch leaves indexType and indexSize at their initial values, which therefore
        // have to describe 32-bit indices.
        if (data.vertices.size() <= 65536) {  // the same triangles in half the memory
            const std::vector<uint16_t> narrow(opaque.begin(), opaque.end());
            m.indexType = GL_UNSIGNED_SHORT;
            m.indexSize = 2;
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(narrow.size() * sizeof(uint16_t)),
                         narrow.data(), GL_STATIC_DRAW);
        } else {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(opaque.size() * sizeof(uint32_t)),
                         opaque.data(), GL_STATIC_DRAW);
        }
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // Six vec4 attributes that advance once per instance instead of once per vertex. Their
        // pointers are left to BindInstances, since the offset changes with every draw.
        for (GLuint loc = 3; loc <= 8; ++loc) {
            glEnableVertexAttribArray(loc);
            glVertexAttribDivisor(loc, 1);
        }
        // The position in `meshes_` is the mesh's number everywhere: in `buckets_`,
        // `firstInstance_`, `order_`, the blended list and `far`. Meshes must not be reordered or
        // removed afterwards.
        index_[name] = static_cast<int>(meshes_.size());
        meshes_.push_back(m);
    }
    glBindVertexArray(0);
    // Links a mesh to its simpler version for the distance: for "X#far" the name is cut to "X",
    // and X gets the index. The suffix must end the name, hence cut + 4. This needs a second pass
    // because the far mesh may come before its base in the catalogue.
    for (auto& [name, i] : index_) {
        const size_t cut = name.rfind("#far");
        if (cut == std::string::npos || cut + 4 != name.size()) continue;
        auto base = index_.find(name.substr(0, cut));
        if (base != index_.end()) meshes_[static_cast<size_t>(base->second)].far = i;
    }
    // Without this mesh `poolMesh_` keeps its initial value, and Visit skips projectors when that
    // is below zero.
    if (auto pool = index_.find("LightPool"); pool != index_.end()) poolMesh_ = pool->second;
    buckets_.resize(meshes_.size());
    firstInstance_.resize(meshes_.size());
    // Comes last because it draws with the programs, a mesh and the buffers made above.
    WarmUp();
    return true;
}

// A software renderer builds the machine code for each pipeline state (program, blending,
// depth test, textures, target format) the first time a draw uses it, some milliseconds
// each: the first car's lamps or the first light pool would stall their frame. So every
// state a frame uses is drawn once, into the bound target, with a single instance squeezed
// to a point, which colours no pixel: here those of the plain world program, the sky and
// the lines, and those of the program with the headlights' pools, which the first frame
// does not need, in the frames after it, one a frame (see Render).
void SceneRenderer::WarmStates(const WorldProgram& p, const Frame& f, size_t instance, int first, int count) {
    // SetupWorldUniforms works on `active_`, so the pointer is swapped for the call and put back
    // at the end.
    const WorldProgram* was = active_;
    active_ = &p;
    SetupWorldUniforms(f);
    const GpuMesh& mesh = meshes_.front();
    BindInstances(mesh, instance);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // States 0 to 3 stand for the opaque, shadow, see-through and additive draws in Render.
    // Blending, culling, depth and offset settings here must match those there, or the warmed
    // state is not the one a frame uses.
    for (int state = first; state < first + count && state < kWarmStates; ++state) {
        // opaque, then the multiplied ground shadows, then see-through and additive objects
        glEnable(GL_CULL_FACE);
        // Each round starts from the opaque settings, so nothing set for the state before leaks
        // into this one.
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDisable(GL_POLYGON_OFFSET_FILL);
        if (state == 1) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ZERO, GL_SRC_COLOR);
            glDepthMask(GL_FALSE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.0f, -4.0f);
        } else if (state >= 2) {
            glDisable(GL_CULL_FACE);
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
            if (state == 2) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            else glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        }
        // See-through and additive objects share pass 2 and differ in the blend function alone, so
        // states 2 and 3 both send 2.
        glUniform1i(p.pass, std::min(state, 2));
        // A first mesh made of shadows alone has no opaque indices; the minimum of 3 then draws
        // its first shadow triangle, so a draw still takes place.
        glDrawElementsInstanced(GL_TRIANGLES, std::max(mesh.opaqueCount, GLsizei{3}), mesh.indexType, nullptr, 1);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    active_ = was;
}

// Runs at the end of Init and draws into whatever framebuffer the caller has bound, whose binding
// and viewport are read back so that ShadeSky can return to them.
void SceneRenderer::WarmUp() {
    if (meshes_.empty()) return;
    GLint target = 0, viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const Instance point{};
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Capacity in bytes, with room for 256 instances to begin with; Render enlarges it when a
    // frame needs more. Slot 0 has to be filled before WarmStates, which draws from it.
    instanceCapacity_ = sizeof(Instance) * 256;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof point, &point);
    Frame f;
    f.projection = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 1500.0f);
    // No sky material and a lowest row of 0: the fallback colours are used and the full height is
    // shaded.
    ShadeSky(f, nullptr, static_cast<GLuint>(target), std::max(viewport[2], 1), std::max(viewport[3], 1), 0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    WarmStates(world_[0], f, 0, 0, kWarmStates);
    // Counts the states of the lamp program already drawn. Render raises it by one a frame until
    // it reaches kWarmStates.
    spotStatesWarmed_ = 0;
    // WarmStates has put the earlier pointer back, so a usable one is set here.
    active_ = &world_[0];
    LaySky(std::max(viewport[2], 1), std::max(viewport[3], 1), 0);
    // the debug lines: one line of no length
    const float line[14] = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1};
    glUseProgram(lineProgram_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof line, line, GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDrawArrays(GL_LINES, 0, 2);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    // Waits until the driver has carried out all of it, so the cost falls in the start and not in
    // the first frame.
    glFinish();
    // The sky draws above were counted; they belong to no frame.
    stats_ = {};
}

// Value noise in three octaves on a 256 × 256 torus, so it tiles, with its mipmap chain
// (box-filtered here: a driver's own mipmap making can cost more than the whole start).
std::vector<std::vector<uint8_t>> SceneRenderer::CloudNoise() {
    constexpr int n = kCloudSize;
    // Hashes a lattice point to a fixed value from 0 to 1. Taking the remainder twice folds
    // negatives in as well: with period 8, -1 becomes 7, and 8 becomes 0, which joins the last
    // column to the first. The period is part of the hash, so the octaves differ.
    auto lattice = [](int x, int y, int period) {
        x = ((x % period) + period) % period;
        y = ((y % period) + period) % period;
        uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + static_cast<uint32_t>(period) * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
    };
    std::vector<std::vector<uint8_t>> levels(1, std::vector<uint8_t>(static_cast<size_t>(n) * n));
    std::vector<uint8_t>& pixels = levels[0];
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float v = 0.0f, amp = 0.5f, total = 0.0f;
            // Periods 8, 16 and 32 weigh 0.5, 0.25 and 0.125. Dividing by their total, 0.875,
            // brings the sum back to 0 to 1.
            for (int period = 8; period <= 32; period *= 2) {
                // The pixel's place in lattice cells. On 256 pixels with period 8, x = 20 gives
                // 0.625: cell 0, and 0.625 of the way across it.
                const float fx = static_cast<float>(x) * period / n, fy = static_cast<float>(y) * period / n;
                const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
                float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
                // Smooths the fraction so that its slope is zero at the lattice points, which
                // hides the cell edges: 0.625 becomes about 0.684.
                tx = tx * tx * (3.0f - 2.0f * tx);
                ty = ty * ty * (3.0f - 2.0f * ty);
                const float a = lattice(ix, iy, period), b = lattice(ix + 1, iy, period);
                const float c = lattice(ix, iy + 1, period), d = lattice(ix + 1, iy + 1, period);
                v += amp * ((a + (b - a) * tx) * (1.0f - ty) + (c + (d - c) * tx) * ty);
                total += amp;
                amp *= 0.5f;
            }
            pixels[static_cast<size_t>(y) * n + static_cast<size_t>(x)] = static_cast<uint8_t>(v / total * 255.0f);
        }
    // Halves down to a single pixel; 256 yields nine levels counting the first. GL needs the chain
    // complete for a mipmapped filter.
    for (int size = n / 2; size >= 1; size /= 2) {
        // A reference into `levels`: push_back may move its elements, so `up` must not be used
        // after the push at the end of the round.
        const std::vector<uint8_t>& up = levels.back();
        std::vector<uint8_t> down(static_cast<size_t>(size) * size);
        const auto at = [&](int x, int y) { return static_cast<int>(up[static_cast<size_t>(y) * size * 2 + x]); };
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                down[static_cast<size_t>(y) * size + x] = static_cast<uint8_t>(
                    (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) / 4);
        levels.push_back(std::move(down));
    }
    return levels;
}

void SceneRenderer::MakeCloudTexture(const std::vector<std::vector<uint8_t>>& levels) {
    glGenTextures(1, &cloudTexture_);
    glBindTexture(GL_TEXTURE_2D, cloudTexture_);
    // Rows are packed bytes. With GL's default alignment of 4, the levels 2 and 1 pixels wide
    // would be read with padding that is not there.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t level = 0; level < levels.size(); ++level) {
        // Must follow the halving in CloudNoise, as the data carries no size of its own: 256 >> 3
        // is 32 for level 3.
        const GLsizei size = kCloudSize >> level;
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE,
                     levels[level].data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size()) - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The noise wraps at its edges, so repeating it shows no seam.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

// ---------------------------------------------------------------- collecting the scene

// `inside`: the camera is inside a vehicle body further up the tree. The cabin view rides
// on the camera rig, which trails the bus at speed, so the eye sits inside the bus's own
// shell: that body and the lamps on it are not drawn (their lights still shine), and the
// cabin model round the eye is what the driver sees.
void SceneRenderer::Visit(host::GameObject* g, const glm::mat4& parent, Frame& f, bool inside) {
    // An inactive object hides everything beneath it too, since the walk ends here.
    if (!g->activeSelf()) return;
    const glm::mat4 world = parent * LocalMatrix(g->transform());
    for (const auto& comp : g->components()) {
        host::Component* c = comp.get();
        if (!c->enabled()) continue;
        if (auto* mr = host::ComponentCast<host::MeshRenderer>(c)) {
            // A mesh name that the catalogue lacks draws nothing.
            auto it = index_.find(mr->mesh);
            if (it == index_.end()) continue;
            const GpuMesh& mesh = meshes_[static_cast<size_t>(it->second)];
            if (mesh.shell && !inside) {
                // The eye is brought into the mesh's own space, where the bounds are an upright
                // box however the vehicle is turned.
                const glm::vec3 eye = glm::vec3(glm::inverse(world) * glm::vec4(f.cameraPosition, 1.0f));
                // Once true it holds for the object's later components and all its children. It is
                // passed by value, so parents and siblings do not see it.
                inside = glm::all(glm::greaterThan(eye, mesh.boundsMin)) && glm::all(glm::lessThan(eye, mesh.boundsMax));
            }
            if (inside) continue;
            static const host::Material kPlain;
            const host::Material& mat = mr->materialOrNull() ? *mr->materialOrNull() : kPlain;
            // Fully transparent objects cost a draw and show nothing. Opaque ones ignore alpha
            // here and stay.
            if (mat.color.a <= 0.0f && mat.blend != host::BlendMode::Opaque) continue;
            if (mat.emissive) {
                // A blinking lamp shows in the first half of its period: with a period of 1, time
                // 2.3 leaves 0.3 and is drawn, 2.7 leaves 0.7 and is not. Zero means steady.
                const float period = mat.GetFloat("_BlinkPeriod");
                if (period > 0.0f && std::fmod(f.time, static_cast<double>(period)) >= period * 0.5) continue;
            }
            Instance in;
            in.params = glm::vec4(mat.GetFloat("_xCurve"), mat.GetFloat("_yCurve"), mat.emissive ? 1.0f : 0.0f,
                                  mat.GetFloat("_FallSpeed", mr->mesh == "Rain" ? 45.0f : 0.0f));
            // Taken before culling, so objects outside the view count too. SkyFloor needs the
            // result, which is why Render calls it after Collect.
            f.drop = std::max(f.drop, -in.params.y);
            // cull the bounding box against the view frustum, bent as the shader bends it
            float nearDepth = 1e30f, farDepth = -1e30f;
            // How many corners lie beyond the right, left, top and bottom edges of the view. The
            // box is dropped only if all eight are beyond the same edge; corners spread over
            // several edges may still enclose the view.
            int outside[4] = {0, 0, 0, 0};
            for (int k = 0; k < 8; ++k) {
                // The bits of k pick the corner: k = 5 takes the largest x, the smallest y and the
                // largest z.
                const glm::vec3 corner((k & 1) ? mesh.boundsMax.x : mesh.boundsMin.x,
                                       (k & 2) ? mesh.boundsMax.y : mesh.boundsMin.y,
                                       (k & 4) ? mesh.boundsMax.z : mesh.boundsMin.z);
                glm::vec4 v = f.view * (world * glm::vec4(corner, 1.0f));
                // The view looks down -z, so depth is -z. Points behind the eye get no bend.
                const float d = std::max(-v.z, 0.0f);
                v.x += in.params.x * d * d * kBendScale;
                v.y += in.params.y * d * d * kBendScale;
                const float depth = -v.z;
                nearDepth = std::min(nearDepth, depth);
                farDepth = std::max(farDepth, depth);
                // a margin for the bend between the corners
                const float dx = std::max(depth, 0.0f) * f.tanX + 8.0f, dy = std::max(depth, 0.0f) * f.tanY + 8.0f;
                outside[0] += v.x > dx;
                outside[1] += v.x < -dx;
                outside[2] += v.y > dy;
                outside[3] += v.y < -dy;
            }
            if (farDepth < f.nearPlane || nearDepth > f.farPlane) continue;
            if (outside[0] == 8 || outside[1] == 8 || outside[2] == 8 || outside[3] == 8) continue;
            // See-through objects are sorted by the middle of their depth range, opaque ones by
            // their nearest corner.
            const float depth = (nearDepth + farDepth) * 0.5f;
            int meshIndex = it->second;
            // Decided by the nearest corner, so a long object keeps its detail while any part of
            // its box is close.
            if (mesh.far >= 0 && nearDepth > kDetailDistance) meshIndex = mesh.far;
            // glm stores columns, so row i gathers element i of each. The bottom row is 0, 0, 0, 1
            // for these transforms and is not sent.
            for (int i = 0; i < 3; ++i) in.row[i] = glm::vec4(world[0][i], world[1][i], world[2][i], world[3][i]);
            in.color = mat.color;
            in.paint = mat.paint;
            // Opaque instances can be grouped by mesh because the depth test settles what hides
            // what; blended ones go into one list, as their order across meshes matters.
            if (mat.blend == host::BlendMode::Opaque) buckets_[static_cast<size_t>(meshIndex)].push_back({nearDepth, in});
            else blended_.push_back({meshIndex, depth, mat.blend == host::BlendMode::Additive, in});
        } else if (auto* light = host::ComponentCast<host::Light>(c)) {
            // Lights shine along their local +z. The direction is normalised because a parent's
            // scale would change its length.
            const glm::vec3 fwd = glm::normalize(glm::vec3(world * glm::vec4(0, 0, 1, 0)));
            const glm::vec3 col = Rgb3(light->color) * light->intensity;
            if (light->type == host::LightType::Directional) {
                // The first directional light wins and later ones are ignored. The direction is
                // turned round to point towards the sun.
                if (!f.sun) {
                    f.sun = light;
                    f.sunDirection = -fwd;
                    f.sunColor = col;
                }
            } else {
                const glm::vec3 pos = glm::vec3(world[3]);
                // Half the cone's angle: a 60 degree spot gives an outer cosine of 0.866 and, at
                // 0.7 of it, an inner one of about 0.934. Other lights pass as a cone of 179
                // degrees pointing down, which leaves out almost nothing.
                const float half = glm::radians(light->type == host::LightType::Spot ? light->spotAngle * 0.5f : 179.0f);
                f.spots.push_back({pos, light->type == host::LightType::Spot ? fwd : glm::vec3(0, -1, 0), col,
                                   light->range, std::cos(half), std::cos(half * 0.7f),
                                   glm::distance(pos, f.cameraPosition)});
            }
        } else if (auto* proj = host::ComponentCast<host::Projector>(c)) {
            // the pool of light on the road: an additive decal on the ground ahead of the
            // lamp (lighting every pixel for the lamps' cones costs a software renderer
            // three times the frame)
            if (!proj->material || poolMesh_ < 0) continue;
            const glm::vec3 fwd = glm::vec3(world * glm::vec4(0, 0, 1, 0));
            // A lamp pointing straight up or down has no heading along the ground to turn the pool
            // to.
            if (fwd.x * fwd.x + fwd.z * fwd.z < 1e-6f) continue;
            const glm::vec3 pos = glm::vec3(world[3]);
            const float distance = glm::distance(pos, f.cameraPosition);
            // The decal adds light, so fog must dim it rather than tint it; in full fog it is left
            // out.
            const float fade = 1.0f - FogAt(distance);
            if (fade <= 0.0f || distance > f.farPlane) continue;
            // stretched to the projector's reach, and widened with it so the cone keeps the
            // projector's angle
            const float reach = proj->farClipPlane / kPoolLength;
            // The clamp keeps the tangent finite: at 120 degrees it is tan 60, about 1.73, while
            // towards 180 it would grow without limit.
            const float spread = std::tan(glm::radians(std::clamp(proj->fieldOfView, 5.0f, 120.0f)) * 0.5f) / kPoolSpread;
            // Only the lamp's heading is kept: the pool lies flat at kPoolHeight, whatever the
            // lamp's own height and tilt. atan2(x, z) is the turn that takes +z to that heading,
            // 90 degrees for +x.
            const glm::mat4 place = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(pos.x, kPoolHeight, pos.z)),
                                                std::atan2(fwd.x, fwd.z), glm::vec3(0, 1, 0)) *
                                    glm::scale(glm::mat4(1.0f), glm::vec3(reach * spread, 1.0f, reach));
            const host::Material& mat = *proj->material;
            Instance in;
            for (int i = 0; i < 3; ++i) in.row[i] = glm::vec4(place[0][i], place[1][i], place[2][i], place[3][i]);
            // Alpha and fade are multiplied into the colour and alpha is set to 1, as the additive
            // blend would otherwise scale by it again.
            in.color = glm::vec4(Rgb3(mat.color) * mat.color.a * fade, 1.0f);
            in.paint = glm::vec4(1.0f);
            in.params = glm::vec4(mat.GetFloat("_xCurve"), mat.GetFloat("_yCurve"), 1.0f, 0.0f);
            blended_.push_back({poolMesh_, distance, true, in});
        }
    }
    for (const auto& child : g->children()) Visit(child.get(), world, f, inside);
}

// The share of fog at distance d, from 0 (clear) to 1 (hidden).
float SceneRenderer::FogAt(float d) const {
    const host::RenderSettings& rs = host::RenderSettings::Current();
    if (!rs.fog) return 0.0f;
    switch (rs.fogMode) {
        case host::FogMode::Linear:
            // With a start of 50 and an end of 150, distance 100 gives 0.5. The 0.001 avoids
            // dividing by zero when both are equal.
            return std::clamp((d - rs.fogStartDistance) / std::max(rs.fogEndDistance - rs.fogStartDistance, 0.001f), 0.0f,
                              1.0f);
        case host::FogMode::Exponential: return 1.0f - std::exp(-rs.fogDensity * d);
        // Thinner than plain exponential fog close by and denser far off: with density 0.01,
        // distance 200 gives about 0.98 here against 0.86 above, and distance 50 about 0.22
        // against 0.39.
        case host::FogMode::ExponentialSquared: return 1.0f - std::exp(-(rs.fogDensity * d) * (rs.fogDensity * d));
    }
    return 0.0f;
}

void SceneRenderer::Collect(host::Runtime& rt, Frame& f) {
    // Clearing keeps the vectors' memory, so a steady scene allocates little from frame to frame.
    for (auto& b : buckets_) b.clear();
    blended_.clear();
    rt.ForEachLiveRoot([&](host::GameObject* root) { Visit(root, glm::mat4(1.0f), f, false); });
}

// ---------------------------------------------------------------- drawing

void SceneRenderer::BindInstances(const GpuMesh& mesh, size_t first) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t base = first * sizeof(Instance);
    for (GLuint i = 0; i < 6; ++i)
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + i * sizeof(glm::vec4)));
}

// Also binds the program, so calls that set `pass` must come after it. Uniforms belong to one
// program, so a switch of `active_` needs another call.
void SceneRenderer::SetupWorldUniforms(const Frame& f) {
    const host::RenderSettings& rs = host::RenderSettings::Current();
    const host::Material* sky = rs.skybox.get();
    const glm::vec3 horizon = sky ? Rgb3(sky->GetColor("_HorizonColor", glm::vec4(0.75f, 0.85f, 0.95f, 1))) : glm::vec3(0.75f, 0.85f, 0.95f);
    const glm::vec3 top = sky ? Rgb3(sky->GetColor("_TopColor", glm::vec4(0.3f, 0.5f, 0.85f, 1))) : glm::vec3(0.3f, 0.5f, 0.85f);
    const glm::vec3 ambient = Rgb3(rs.ambientLight);
    const WorldProgram& u = *active_;
    glUseProgram(u.id);
    glUniformMatrix4fv(u.view, 1, GL_FALSE, glm::value_ptr(f.view));
    glUniformMatrix4fv(u.projection, 1, GL_FALSE, glm::value_ptr(f.projection));
    // Wrapped each hour because a float loses fine steps as it grows; below 3600 it still resolves
    // about a quarter of a millisecond.
    glUniform1f(u.time, static_cast<float>(std::fmod(f.time, 3600.0)));
    glUniform1f(u.bend, kBendScale);
    glUniform3fv(u.camera, 1, glm::value_ptr(f.cameraPosition));
    glUniform3fv(u.sunDir, 1, glm::value_ptr(f.sunDirection));
    glUniform3fv(u.sunColor, 1, glm::value_ptr(f.sunColor));
    glUniform3fv(u.ambient, 1, glm::value_ptr(ambient));
    glUniform3fv(u.skyTop, 1, glm::value_ptr(top));
    glUniform3fv(u.skyHorizon, 1, glm::value_ptr(horizon));
    const float daylight = Luma(f.sunColor) + Luma(ambient);
    // Lamps and windows glow more as daylight fades: daylight of 1 gives 0.15, 0.5 gives 0.65, and
    // from 0.15 downwards it is full.
    glUniform1f(u.glow, std::clamp(1.15f - daylight, 0.12f, 1.0f));
    const float mode = !rs.fog ? 0.0f
                       : rs.fogMode == host::FogMode::Linear      ? 1.0f
                       : rs.fogMode == host::FogMode::Exponential ? 2.0f
                                                                  : 3.0f;
    glUniform4f(u.fog, mode, rs.fogStartDistance, rs.fogEndDistance, rs.fogDensity);
    // With a skybox the fog takes the horizon's colour, so distant things fade into the sky behind
    // them; the fog colour of the settings counts only without one.
    const glm::vec3 fogColor = sky ? horizon : Rgb3(rs.fogColor);
    glUniform3fv(u.fogColor, 1, glm::value_ptr(fogColor));
    const int n = static_cast<int>(std::min<size_t>(f.spots.size(), kMaxSpots));
    if (u.spotCount >= 0) {
        glm::vec4 pos[kMaxSpots], dir[kMaxSpots], col[kMaxSpots];
        for (int i = 0; i < n; ++i) {
            const Spot& s = f.spots[static_cast<size_t>(i)];
            // The fourth components carry the range and the cosines of the two cones, which saves
            // separate arrays.
            pos[i] = glm::vec4(s.position, std::max(s.range, 0.01f));
            dir[i] = glm::vec4(s.direction, s.cosOuter);
            col[i] = glm::vec4(s.color, s.cosInner);
        }
        glUniform1i(u.spotCount, n);
        if (n > 0) {
            glUniform4fv(u.spotPos, n, glm::value_ptr(pos[0]));
            glUniform4fv(u.spotDir, n, glm::value_ptr(dir[0]));
            glUniform4fv(u.spotColor, n, glm::value_ptr(col[0]));
        }
    }
}

// Keeps the small sky target at the window's size over kSkyDivisor, rounded up so that a partial
// last row or column still has a texel. Storage is remade only when that size changes.
bool SceneRenderer::EnsureSkyTarget(int width, int height) {
    const int w = std::max(1, (width + kSkyDivisor - 1) / kSkyDivisor);
    const int h = std::max(1, (height + kSkyDivisor - 1) / kSkyDivisor);
    if (skyFbo_ && w == skyW_ && h == skyH_) return true;
    if (!skyFbo_) {
        glGenFramebuffers(1, &skyFbo_);
        glGenTextures(1, &skyTexture_);
    }
    glBindTexture(GL_TEXTURE_2D, skyTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Without clamping, the filter at the screen's edge would mix in texels from the opposite
    // side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, skyFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, skyTexture_, 0);
    skyW_ = w;
    skyH_ = h;
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The sky is shaded into its small target (or, without one, straight onto the far plane
// when it is laid), from the rows just under the sky's floor up: the rows below it are
// never laid.
void SceneRenderer::ShadeSky(const Frame& f, const host::Material* sky, GLuint target, int width, int height,
                             int lowest) {
    skySmall_ = EnsureSkyTarget(width, height);
    glm::mat4 rotView = f.view;
    // Drops the view's translation, so the sky turns with the camera but never comes closer as it
    // moves.
    rotView[3] = glm::vec4(0, 0, 0, 1);
    const glm::mat4 inv = glm::inverse(f.projection * rotView);
    auto col = [&](const char* name, glm::vec3 fallback) {
        return sky ? Rgb3(sky->GetColor(name, glm::vec4(fallback, 1.0f))) : fallback;
    };
    // These uniforms are set even when there is no small target, because LaySky then draws with
    // this program directly.
    glUseProgram(skyProgram_);
    glUniformMatrix4fv(s_.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(s_.top, 1, glm::value_ptr(col("_TopColor", {0.3f, 0.5f, 0.85f})));
    const glm::vec3 horizon = col("_HorizonColor", {0.75f, 0.85f, 0.95f});
    glUniform3fv(s_.horizon, 1, glm::value_ptr(horizon));
    glUniform3fv(s_.ground, 1, glm::value_ptr(col("_GroundColor", horizon)));
    glUniform3fv(s_.sun, 1, glm::value_ptr(col("_SunColor", {1.0f, 0.95f, 0.85f})));
    const glm::vec3 sunDir = sky ? host::SkySunDirection(*sky) : f.sunDirection;
    glUniform3fv(s_.sunDir, 1, glm::value_ptr(sunDir));
    const float turn = glm::radians(sky ? sky->GetFloat("_Rotation") : 0.0f);
    glUniform2f(s_.rotation, std::cos(turn), std::sin(turn));
    glUniform1f(s_.clouds, sky ? sky->GetFloat("_Clouds", 0.3f) : 0.3f);
    glUniform1f(s_.time, static_cast<float>(std::fmod(f.time, 3600.0)));
    glUniform1f(s_.drop, 0.35f);
    glUniform1i(s_.noise, 0);
    if (!skySmall_ || lowest >= height) return;
    glBindFramebuffer(GL_FRAMEBUFFER, skyFbo_);
    glViewport(0, 0, skyW_, skyH_);
    // a laid pixel's filter reaches at most one texel below its own: two rows to spare
    const int firstRow = std::clamp(lowest / kSkyDivisor - 2, 0, skyH_);
    if (firstRow > 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, firstRow, skyW_, skyH_ - firstRow);
    }
    glDisable(GL_DEPTH_TEST);
    // the screen triangle winds the other way from the mirrored world: never culled
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cloudTexture_);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDisable(GL_SCISSOR_TEST);
    // The rest of the frame draws at full size into the caller's framebuffer, so both binding and
    // viewport go back.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

// One colour midway between horizon and ground. A sky without a ground colour falls back to its
// horizon, and the mix is then the horizon itself.
glm::vec3 SceneRenderer::BackdropColour() {
    const host::Material* sky = host::RenderSettings::Current().skybox.get();
    const glm::vec3 horizon = sky ? Rgb3(sky->GetColor("_HorizonColor", glm::vec4(0.75f, 0.85f, 0.95f, 1))) : glm::vec3(0.75f, 0.85f, 0.95f);
    const glm::vec3 ground = sky ? Rgb3(sky->GetColor("_GroundColor", glm::vec4(horizon, 1.0f))) : horizon;
    return glm::mix(horizon, ground, 0.5f);
}

// The lowest screen row (pixels from the bottom) where the sky can show: below it every
// pixel looks at the ground within kCoveredGround of the eye, and the road and the land
// beside it are always drawn there. 0 when the view looks too far up to tell.
int SceneRenderer::SkyFloor(const Frame& f, int width, int height) const {
    const float eye = f.cameraPosition.y;
    // Returning 0 lays the sky over the whole height, which costs time but never leaves a gap.
    if (eye < 0.5f || height < 8 || width < 8) return 0;
    // the bend lowers the ground at that distance a little: allow for it, and a few pixels
    const float lowered = f.drop * kCoveredGround * kCoveredGround * kBendScale;
    const glm::mat4 inverse = glm::inverse(f.projection * f.view);
    auto ray = [&](float x, float y) {
        // Takes the pixel back to a point on the near plane and one on the far plane; their
        // difference is the view ray.
        glm::vec4 a = inverse * glm::vec4(x, y, -1.0f, 1.0f), b = inverse * glm::vec4(x, y, 1.0f, 1.0f);
        return glm::normalize(glm::vec3(b) / b.w - glm::vec3(a) / a.w);
    };
    // a ray meets the ground within the covered distance once it points down steeply enough
    const float steep = -(eye + lowered) / kCoveredGround;
    float floorNdc = 1.0f;
    // Nine columns across the screen, of which the lowest result counts, since a rolled camera
    // tilts the horizon.
    for (int i = 0; i <= 8; ++i) {
        const float x = -1.0f + static_cast<float>(i) * 0.25f;
        if (ray(x, -1.0f).y > steep) return 0;  // even the bottom row looks too far
        float lo = -1.0f, hi = 1.0f;            // lo is covered; find the highest covered row
        if (ray(x, hi).y <= steep) continue;    // the whole column is ground
        // 24 halvings narrow the range of 2 to about a ten-millionth, far finer than a pixel. `lo`
        // stays on a covered row, so the error falls on the side of more sky.
        for (int k = 0; k < 24; ++k) {
            const float mid = 0.5f * (lo + hi);
            (ray(x, mid).y <= steep ? lo : hi) = mid;
        }
        floorNdc = std::min(floorNdc, lo);
    }
    // From -1..1 to pixels: -0.2 at a height of 1000 gives row 400, less the margin.
    const int row = static_cast<int>(std::floor((floorNdc * 0.5f + 0.5f) * static_cast<float>(height))) - kFloorMargin;
    return std::clamp(row, 0, height);
}

// Lays the sky over the far plane wherever the world left it showing, from the sky's
// floor (`lowest`, see SkyFloor) up (a software renderer tests every pixel it is given,
// hidden or not).
void SceneRenderer::LaySky(int width, int height, int lowest) {
    if (lowest >= height) return;
    if (lowest > 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, lowest, width, height - lowest);
    }
    // The sky lies at the depth the buffer was cleared to, so GL_LESS would reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    if (skySmall_) {
        glUseProgram(compositeProgram_);
        glBindTexture(GL_TEXTURE_2D, skyTexture_);
        glUniform1i(compositeSky_, 0);
    } else {
        glUseProgram(skyProgram_);  // its uniforms set by ShadeSky
        glBindTexture(GL_TEXTURE_2D, cloudTexture_);
    }
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    // Puts back the state that the blended pass and the next draws expect.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void SceneRenderer::DrawDebugLines(const Frame& f, long long frame) {
    const auto& lines = host::RenderSettings::Current().debugLines;
    std::vector<float> v;
    for (const auto& l : lines) {
        // Only lines stamped with the current frame are drawn; older entries in the list are
        // passed over.
        if (l.frame != frame) continue;
        for (const glm::vec3& p : {l.from, l.to}) v.insert(v.end(), {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
    }
    if (v.empty()) return;
    const glm::mat4 viewProj = f.projection * f.view;
    glUseProgram(lineProgram_);
    glUniformMatrix4fv(lineViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Without the depth test the lines show through whatever stands before them.
    glDisable(GL_DEPTH_TEST);
    // Seven floats make a vertex and two vertices a line: 3 lines are 42 floats, so 6 vertices.
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(v.size() / 7));
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    ++stats_.drawCalls;
}

// Jolts the view in camera space and lets the shake die away. It lowers the shared setting, so it
// must run once a frame. cameraPosition stays unshaken.
void SceneRenderer::Shake(host::Runtime& rt, Frame& f) {
    host::RenderSettings& rs = host::RenderSettings::Current();
    if (rs.cameraShake <= 0.0f) return;
    constexpr float kSeconds = 0.35f, kReach = 0.45f;  // how long, and how far at its start
    // Squared, so the shake fades quickly at first and gently at the end: at 0.5 the reach is 0.45
    // * 0.25, about 0.11.
    const float k = rs.cameraShake * rs.cameraShake;
    const float t = static_cast<float>(rt.time());
    const glm::vec3 jolt(std::sin(t * 61.0f), std::sin(t * 47.0f + 1.3f) * 0.6f, 0.0f);
    f.view = glm::translate(glm::mat4(1.0f), jolt * (kReach * k)) * f.view;
    // Falls linearly, so a shake of 1 is over after 0.35 seconds.
    rs.cameraShake = std::max(0.0f, rs.cameraShake - rt.frameDeltaTime() / kSeconds);
}

// Nothing is cleared here: the bound framebuffer must come with its depth cleared, or the world
// and the sky are tested against old values.
void SceneRenderer::Render(host::Runtime& rt, int width, int height) {
    stats_ = {};
    Frame f;
    f.time = rt.time();
    const host::RenderSettings& rs = host::RenderSettings::Current();
    const host::Material* sky = rs.skybox.get();
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    host::Camera* cam = host::Camera::main();
    if (cam) {
        f.view = cam->worldToCameraMatrix();
        f.projection = cam->projectionMatrix(aspect);
        f.cameraPosition = cam->transform().position();
        f.nearPlane = cam->nearClipPlane;
        f.farPlane = cam->farClipPlane;
        f.tanY = std::tan(glm::radians(cam->fieldOfView) * 0.5f);
    } else {
        f.view = glm::lookAt(glm::vec3(0, 12, -30), glm::vec3(0, 2, 20), glm::vec3(0, 1, 0));
        f.view = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)) * f.view;  // keep +x on the right
        f.projection = glm::perspective(glm::radians(60.0f), aspect, 0.3f, 1500.0f);
        f.cameraPosition = {0, 12, -30};
        f.farPlane = 1500.0f;
        f.tanY = std::tan(glm::radians(30.0f));
    }
    f.tanX = f.tanY * aspect;
    // A starting value: a directional light found by Collect replaces it. ShadeSky asks the sky
    // material again, so the sun in the sky keeps the material's direction.
    if (sky) f.sunDirection = host::SkySunDirection(*sky);
    // Before Collect, so culling uses the same shaken view as the draws.
    Shake(rt, f);

    Collect(rt, f);
    // the sky first: its small target is shaded while the world's draws are recorded
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    const int skyFloor = SkyFloor(f, width, height);
    ShadeSky(f, sky, static_cast<GLuint>(target), width, height, skyFloor);
    if (!f.sun) f.sunColor = glm::vec3(0.95f, 0.92f, 0.85f);
    if (sky) f.sunColor *= Rgb3(sky->GetColor("_SunTint", glm::vec4(1.0f)));
    // Nearest first, so that the cut to kMaxSpots further down drops the farthest lamps.
    std::sort(f.spots.begin(), f.spots.end(), [](const Spot& a, const Spot& b) { return a.distance < b.distance; });

    // one upload of every opaque instance; drawn front to back (meshes by their nearest
    // instance, instances by depth) so the depth test spares the fill of what is hidden,
    // the bulk of a software renderer's time
    upload_.clear();
    order_.clear();
    for (size_t m = 0; m < buckets_.size(); ++m) {
        auto& bucket = buckets_[m];
        if (bucket.empty()) continue;
        std::sort(bucket.begin(), bucket.end(), [](const Opaque& a, const Opaque& b) { return a.depth < b.depth; });
        order_.push_back(static_cast<int>(m));
        // Set only for meshes with instances this frame. Other entries are left from earlier
        // frames, so the draws check the count before using them.
        firstInstance_[m] = upload_.size();
        for (const Opaque& o : bucket) upload_.push_back(o.instance);
    }
    std::sort(order_.begin(), order_.end(), [this](int a, int b) {
        return buckets_[static_cast<size_t>(a)].front().depth < buckets_[static_cast<size_t>(b)].front().depth;
    });
    // `blended_` is copied in its sorted order, so entry i sits at blendedFirst + i; it must not
    // be sorted again after this.
    const size_t blendedFirst = upload_.size();
    // see-through objects back to front; then what adds light, in any order, so each
    // additive mesh (the headlight pools of all the cars, the rain) is one draw
    std::sort(blended_.begin(), blended_.end(), [](const Blended& a, const Blended& b) {
        if (a.additive != b.additive) return b.additive;
        return a.additive ? a.mesh < b.mesh : a.depth > b.depth;
    });
    for (const Blended& b : blended_) upload_.push_back(b.instance);
    // after the first frame, a state of the pools' program a frame is made (see WarmStates)
    const bool warm = framesDrawn_++ > 0 && spotStatesWarmed_ < kWarmStates;
    // An all-zero instance put last, where the call near the end of the frame finds it at
    // upload_.size() - 1.
    if (warm) upload_.push_back(Instance{});
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t bytes = upload_.size() * sizeof(Instance);
    if (bytes > instanceCapacity_) {
        // At least doubles, so a slowly growing scene seldom reallocates: from room for 256, a
        // need of 300 gives 512.
        instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    } else {
        // Asking for fresh storage of the same size lets the driver set the old one aside while
        // the GPU may still be reading last frame's instances, instead of waiting for it.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload_.data());

    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // the scene's +z is forward while GL looks down -z: the view mirrors, so front faces wind clockwise
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    f.spots.resize(std::min<size_t>(f.spots.size(), kMaxSpots));
    // The program without lamps serves frames that have none.
    active_ = &world_[f.spots.empty() ? 0 : 1];
    SetupWorldUniforms(f);

    glUniform1i(active_->pass, 0);
    for (const int mi : order_) {
        const auto m = static_cast<size_t>(mi);
        const auto count = static_cast<GLsizei>(buckets_[m].size());
        // A mesh made of shadows alone has instances but no opaque triangles.
        if (!count || !meshes_[m].opaqueCount) continue;
        BindInstances(meshes_[m], firstInstance_[m]);
        glDrawElementsInstanced(GL_TRIANGLES, meshes_[m].opaqueCount, meshes_[m].indexType, nullptr, count);
        ++stats_.drawCalls;
        stats_.instances += count;
        stats_.triangles += static_cast<long long>(meshes_[m].opaqueCount / 3) * count;
    }

    // soft ground shadows multiply what is below them
    glEnable(GL_BLEND);
    // The result is the colour below times the shadow's: 0.5 under a shadow of 0.6 becomes 0.3,
    // and white changes nothing. The order of the shadows therefore does not matter, so they need
    // no sorting.
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the shadows slightly towards the eye, so they do not flicker against ground at almost
    // the same depth.
    glPolygonOffset(-1.0f, -4.0f);
    glUniform1i(active_->pass, 1);
    for (size_t m = 0; m < meshes_.size(); ++m) {
        const auto count = static_cast<GLsizei>(buckets_[m].size());
        if (!count || !meshes_[m].shadowCount) continue;
        BindInstances(meshes_[m], firstInstance_[m]);
        glDrawElementsInstanced(GL_TRIANGLES, meshes_[m].shadowCount, meshes_[m].indexType,
                                reinterpret_cast<const void*>(static_cast<size_t>(meshes_[m].shadowStart) *
                                                              static_cast<size_t>(meshes_[m].indexSize)),
                                count);
        ++stats_.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    // After the opaque world, whose depth hides most of the sky, and before see-through objects,
    // which must blend with the sky behind them.
    LaySky(width, height, skyFloor);

    if (!blended_.empty()) {
        // LaySky has bound another program; without this call the next uniform would go to that
        // one.
        SetupWorldUniforms(f);
        glUniform1i(active_->pass, 2);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        for (size_t i = 0; i < blended_.size();) {
            const Blended& b = blended_[i];
            // Counts the neighbours that can share a draw: additive meshes 5, 5, 5, 9 become draws
            // of 3 and 1. A see-through object is always drawn alone, which keeps the order from
            // back to front.
            size_t run = 1;
            while (b.additive && i + run < blended_.size() && blended_[i + run].mesh == b.mesh) ++run;
            if (b.additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            const GpuMesh& mesh = meshes_[static_cast<size_t>(b.mesh)];
            BindInstances(mesh, blendedFirst + i);
            // Only the opaque index range is drawn, so a blended mesh casts none of its ground
            // shadows.
            glDrawElementsInstanced(GL_TRIANGLES, mesh.opaqueCount, mesh.indexType, nullptr, static_cast<GLsizei>(run));
            ++stats_.drawCalls;
            stats_.instances += static_cast<int>(run);
            i += run;
        }
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    // Draws the next state of the lamp program and counts it. It stands after the passes because
    // it binds another program and changes their uniforms.
    if (warm) WarmStates(world_[1], f, upload_.size() - 1, spotStatesWarmed_++, 1);
    DrawDebugLines(f, rt.frameCount());
    glBindVertexArray(0);
}

}  // namespace render
