#pragma once
// The UI's sprites, drawn procedurally at start: vector icons rasterised into one atlas,
// and plain shapes that the UI shader draws exactly at any size.
#include "render/Gl.h"

#include <glm/glm.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace render {

// A sprite drawn by the shader as a shape: radius in pixels (< 0: half the short side,
// a circle or pill), border width in pixels (0: filled).
struct ShapeSprite {
    float radius;
    float border;
};

class IconAtlas {
public:
    static constexpr int kCell = 96;   // pixels per icon
    static constexpr int kSize = 1024; // atlas edge

    IconAtlas() = default;
    ~IconAtlas();
    IconAtlas(const IconAtlas&) = delete;
    IconAtlas& operator=(const IconAtlas&) = delete;

    static constexpr int kMipLevels = 3;  // levels below the atlas: 512, 256 and 128 pixels

    void Build();      // rasterises every icon and its smaller levels (CPU)
    GLuint Texture();  // uploads on first use

    // Atlas rectangle of an icon (uv0 bottom-left, uv1 top-right); false if unknown.
    bool Find(const std::string& name, glm::vec2& uv0, glm::vec2& uv1) const;
    static const ShapeSprite* FindShape(const std::string& name);
    std::vector<std::string> Names() const;

private:
    std::vector<uint8_t> pixels_;  // RGBA
    std::vector<std::vector<uint8_t>> mips_;  // levels 1.. kMipLevels
    std::unordered_map<std::string, int> cells_;
    GLuint texture_ = 0;
};

}  // namespace render
