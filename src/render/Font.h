#pragma once
// Text with stb_truetype: DejaVu Sans regular and bold, glyphs baked on first use as
// signed distance fields into one atlas texture, so a label stays sharp at any size.
#include "render/Gl.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace render {

struct Glyph {
    glm::vec2 uv0{0.0f}, uv1{0.0f};  // atlas coordinates
    glm::vec2 offset{0.0f};          // top-left of the quad from the pen, in em units (y down)
    glm::vec2 size{0.0f};            // quad size, em units
    float advance = 0.0f;            // em units
    bool visible = false;            // has pixels (space has none)
};

// Decodes UTF-8; bad bytes come out as U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

class FontAtlas {
public:
    static constexpr int kRegular = 0;
    static constexpr int kBold = 1;
    static constexpr int kSize = 1024;  // atlas edge, pixels

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Loads the two faces from the system's DejaVu fonts (or the given directory).
    bool Load(std::string* error, const std::string& directory = "/usr/share/fonts/truetype/dejavu");
    // A glyph of a face; baked into the atlas the first time it is asked for.
    const Glyph& Get(int face, uint32_t codepoint);
    float Kerning(int face, uint32_t a, uint32_t b) const;  // em units
    float Ascent(int face) const;   // em units above the baseline
    float Descent(int face) const;  // em units below (positive)
    float LineHeight(int face) const;
    // Distance-field spread: atlas pixels from the edge to the field's zero.
    float spread() const;

    // Bakes the glyphs of both faces for these codepoints at once, on several threads
    // (no GL needed): the text of the first frames then costs nothing.
    void Prebake(const std::vector<uint32_t>& codepoints);

    // Uploads new glyphs to the texture (creates it on first use) and binds nothing.
    GLuint Texture();

    // Width of a single line in em units.
    float Measure(int face, const std::vector<uint32_t>& line);

private:
    struct Face;
    struct Baked {
        float advance = 0.0f;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        std::vector<uint8_t> pixels;
    };
    Baked Bake(int face, uint32_t codepoint) const;  // thread-safe
    const Glyph& Place(uint64_t key, const Baked& baked);
    std::unique_ptr<Face> faces_[2];
    std::vector<uint8_t> pixels_;  // alpha only, kSize × kSize
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    int dirtyMinY_ = kSize, dirtyMaxY_ = -1;
    GLuint texture_ = 0;
    std::unordered_map<uint64_t, Glyph> glyphs_;
};

}  // namespace render
