#pragma once
// CPU-side geometry for the procedural models: flat-shaded, vertex-coloured triangles.
// The alpha byte of a vertex colour names its surface (see Surface), which the world
// shader reads to paint, glaze or light it.
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace render {

enum Surface : uint8_t {
    Matte = 0,    // its own colour
    Glow = 64,    // self-lit (lamp lenses, lit signs, windows at night)
    Glass = 128,  // dark glazing that mirrors the sky
    Shadow = 192, // soft ground shadow (alpha blended into the ground by brightness)
    Paint = 255,  // takes the material's paint colour
};

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    uint32_t color;  // RGBA8, A = surface
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};
    void ComputeBounds();
};

// 0xRRGGBB to a colour.
glm::vec3 Rgb(uint32_t hex);
uint32_t PackColor(const glm::vec3& rgb, uint8_t surface);

// Builds a mesh out of primitives placed through a transform stack. Faces are emitted
// one-sided, wound counter-clockwise seen from the side their outward hint points to.
class MeshBuilder {
public:
    MeshBuilder();

    void Push(const glm::mat4& m);  // later primitives are placed through m (times the current)
    void Translate(const glm::vec3& t);
    void RotateY(float degrees);
    void RotateX(float degrees);
    void RotateZ(float degrees);
    void Scale(const glm::vec3& s);
    void Pop();

    // Polygon faces with an outward hint (local space).
    void Tri(glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec3& color, Surface s, glm::vec3 out);
    void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, const glm::vec3& color, Surface s, glm::vec3 out);
    void Polygon(const std::vector<glm::vec3>& ring, const glm::vec3& color, Surface s, glm::vec3 out);

    // Faces of the box: bit 0 -x, 1 +x, 2 -y, 3 +y, 4 -z, 5 +z.
    void Box(glm::vec3 center, glm::vec3 size, const glm::vec3& color, Surface s = Matte, unsigned faces = 0x3f);
    // Box with bevelled edges (chamfer < half the smallest size).
    void ChamferBox(glm::vec3 center, glm::vec3 size, float chamfer, const glm::vec3& color, Surface s = Matte);
    // A flat quad lying on y = const, covering [x0, x1] × [z0, z1], facing up.
    void Ground(float x0, float x1, float z0, float z1, float y, const glm::vec3& color, Surface s = Matte);
    // Axis 0 x, 1 y, 2 z. Smooth sides; capped ends.
    void Cylinder(glm::vec3 center, int axis, float radius, float length, int segments, const glm::vec3& color,
                  Surface s = Matte, bool caps = true);
    void Cone(glm::vec3 base, float radius, float height, int segments, const glm::vec3& color, Surface s = Matte);
    // Low-poly sphere (flat faces) with a scale per axis.
    void Sphere(glm::vec3 center, glm::vec3 radii, int rings, int segments, const glm::vec3& color, Surface s = Matte);
    // Gable roof: a triangular prism along z over [x0,x1] at height y with ridge height h.
    void Gable(float x0, float x1, float z0, float z1, float y, float h, float overhang, const glm::vec3& roof,
               const glm::vec3& gableColor);
    // A convex profile in the z-y plane extruded across x from x0 to x1. `strips` gives
    // colour and surface per profile edge (edge i runs from point i to i+1, wrapping);
    // missing entries take the side look.
    struct Look {
        glm::vec3 color;
        Surface surface;
    };
    void ExtrudeX(const std::vector<glm::vec2>& profileZY, float x0, float x1, const std::vector<Look>& strips,
                  const Look& sides);
    // A soft shadow ellipse on the ground (y slightly above 0).
    void BlobShadow(glm::vec2 center, glm::vec2 radii, float strength, float y = 0.03f);

    void Append(const MeshData& other, const glm::mat4& m);

    MeshData Take();
    size_t VertexCount() const { return mesh_.vertices.size(); }

private:
    void Emit(const glm::vec3* pts, int n, const glm::vec3& color, Surface s, glm::vec3 out);
    MeshData mesh_;
    std::vector<glm::mat4> stack_;
};

}  // namespace render
