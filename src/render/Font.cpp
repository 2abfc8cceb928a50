/*
 * Turns codepoints into glyphs cut from one shared distance-field texture. Load maps the two font
 * files; Get then looks a glyph up by face and codepoint, and on a miss runs Bake, which only
 * reads the face, and Place, which packs the pixels into the atlas and widens the band of changed
 * rows. Prebake takes the same two steps for a whole list, with Bake spread over threads and Place
 * kept on the caller's. Texture sends the changed rows to GL, so it needs a current context and
 * belongs after the glyphs of a frame have been fetched.
 */
#include "render/Font.h"

#include "host/Log.h"
#include "render/StartupWork.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace render {

namespace {
constexpr float kBakePixels = 42.0f;  // em size of a baked glyph, atlas pixels
constexpr int kPadding = 5;           // distance field reach outside the outline
constexpr unsigned char kOnEdge = 128;
// Field units per pixel: 128 / 5 = 25.6, so the value falls from 128 on the outline to 0 five
// pixels outside it, just where the padding ends.
constexpr float kDistScale = 128.0f / kPadding;
}  // namespace

// The font file mapped read-only: only the pages the baking reads (the tables and the
// outlines of the glyphs in use) become resident, where a copy would hold the whole file.
struct FontAtlas::Face {
    ~Face() {
        if (data) munmap(data, size);
    }
    bool Map(const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void* m = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (m != MAP_FAILED) {
                data = static_cast<unsigned char*>(m);
                size = static_cast<size_t>(st.st_size);
            }
        }
        // The mapping outlives the descriptor, so the file can be closed here whether or not mmap
        // worked; data stays null on failure.
        close(fd);
        return data != nullptr;
    }
    unsigned char* data = nullptr;
    size_t size = 0;
    // stb_truetype keeps a pointer into data here, so the mapping has to last as long as info is
    // in use.
    stbtt_fontinfo info{};
    float scale = 1.0f;  // font units to baked pixels
    float ascent = 0.0f, descent = 0.0f, lineGap = 0.0f;
};

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the sequence length; 0 marks a stray continuation byte or
        // an impossible lead. E2 82 AC has length 3 and builds 2, then 0x82, then 0x20AC.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // A broken sequence costs one byte only, so a valid character right after the bad lead is
        // still decoded.
        i += ok ? static_cast<size_t>(len) : 1;
    }
    return out;
}

FontAtlas::FontAtlas() : pixels_(static_cast<size_t>(kSize) * kSize, 0) {}

FontAtlas::~FontAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

bool FontAtlas::Load(std::string* error, const std::string& dir) {
    const char* files[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
    for (int i = 0; i < 2; ++i) {
        const std::string path = dir + "/" + files[i];
        auto face = std::make_unique<Face>();
        // Map has to come first: the || stops before stb_truetype would read a null data pointer.
        if (!face->Map(path) || !stbtt_InitFont(&face->info, face->data, stbtt_GetFontOffsetForIndex(face->data, 0))) {
            if (error) *error = "cannot read the font " + path;
            return false;
        }
        face->scale = stbtt_ScaleForMappingEmToPixels(&face->info, kBakePixels);
        int a = 0, d = 0, g = 0;
        stbtt_GetFontVMetrics(&face->info, &a, &d, &g);
        const float em = 1.0f / kBakePixels;
        face->ascent = static_cast<float>(a) * face->scale * em;
        // The font gives its descent as a negative number below the baseline; the sign is turned
        // here so that ascent, descent and gap simply add up to a line.
        face->descent = -static_cast<float>(d) * face->scale * em;
        face->lineGap = static_cast<float>(g) * face->scale * em;
        faces_[i] = std::move(face);
    }
    return true;
}

// Before a face is loaded, these three give plausible em values instead of failing, so a layout
// still gets usable heights.
float FontAtlas::Ascent(int face) const { return faces_[face] ? faces_[face]->ascent : 0.8f; }
float FontAtlas::Descent(int face) const { return faces_[face] ? faces_[face]->descent : 0.2f; }
float FontAtlas::LineHeight(int face) const {
    return faces_[face] ? faces_[face]->ascent + faces_[face]->descent + faces_[face]->lineGap : 1.15f;
}
float FontAtlas::spread() const { return static_cast<float>(kPadding); }

float FontAtlas::Kerning(int face, uint32_t a, uint32_t b) const {
    if (!faces_[face]) return 0.0f;
    const Face& f = *faces_[face];
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&f.info, static_cast<int>(a), static_cast<int>(b))) * f.scale /
           kBakePixels;
}

FontAtlas::Baked FontAtlas::Bake(int face, uint32_t cp) const {
    Baked b;
    if (!faces_[face]) return b;
    const Face& f = *faces_[face];
    int index = stbtt_FindGlyphIndex(&f.info, static_cast<int>(cp));
    // Glyph 0 is the font's "missing" glyph. A codepoint the face lacks borrows the replacement
    // character's shape, and falls back to glyph 0 if that is absent too.
    if (index == 0 && cp != ' ') index = stbtt_FindGlyphIndex(&f.info, 0xFFFD);
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&f.info, index, &adv, &lsb);
    b.advance = static_cast<float>(adv) * f.scale / kBakePixels;
    unsigned char* sdf =
        stbtt_GetGlyphSDF(&f.info, f.scale, index, kPadding, kOnEdge, kDistScale, &b.w, &b.h, &b.xoff, &b.yoff);
    // A glyph without an outline, such as the space, yields no field: pixels stays empty and only
    // the advance counts.
    if (sdf && b.w > 0 && b.h > 0) b.pixels.assign(sdf, sdf + static_cast<size_t>(b.w) * static_cast<size_t>(b.h));
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
    return b;
}

const Glyph& FontAtlas::Place(uint64_t key, const Baked& b) {
    Glyph g;
    g.advance = b.advance;
    const int w = b.w, h = b.h;
    if (!b.pixels.empty()) {
        // Glyphs go left to right on shelves with a one-pixel gap. At shelfX_ 1000 a glyph 30 wide
        // needs 1031 > 1024, so a new shelf starts below the tallest glyph of the current one.
        if (shelfX_ + w + 1 > kSize) {
            shelfX_ = 1;
            shelfY_ += shelfH_ + 1;
            shelfH_ = 0;
        }
        if (shelfY_ + h + 1 <= kSize) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    pixels_[static_cast<size_t>(shelfY_ + y) * kSize + static_cast<size_t>(shelfX_ + x)] =
                        b.pixels[static_cast<size_t>(y * w + x)];
            const float inv = 1.0f / static_cast<float>(kSize);
            g.uv0 = glm::vec2(static_cast<float>(shelfX_), static_cast<float>(shelfY_)) * inv;
            g.uv1 = glm::vec2(static_cast<float>(shelfX_ + w), static_cast<float>(shelfY_ + h)) * inv;
            // The field includes the padding on each side, so offset and size describe a quad
            // larger than the visible letter.
            g.offset = glm::vec2(static_cast<float>(b.xoff), static_cast<float>(b.yoff)) / kBakePixels;
            g.size = glm::vec2(static_cast<float>(w), static_cast<float>(h)) / kBakePixels;
            g.visible = true;
            dirtyMinY_ = std::min(dirtyMinY_, shelfY_);
            dirtyMaxY_ = std::max(dirtyMaxY_, shelfY_ + h);
            shelfX_ += w + 1;
            shelfH_ = std::max(shelfH_, h);
        } else {
            static bool told = false;
            if (!told) host::Log::Warning("font atlas full: further glyphs are not drawn");
            told = true;
        }
    }
    // A glyph that found no room is stored too, invisible but with its advance: the text keeps its
    // spacing and the glyph is not baked again at each request.
    return glyphs_.emplace(key, g).first->second;
}

const Glyph& FontAtlas::Get(int face, uint32_t cp) {
    // The face sits in the upper 32 bits, so the same codepoint in regular and bold gets two
    // entries.
    const uint64_t key = (static_cast<uint64_t>(face) << 32) | cp;
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    return Place(key, Bake(face, cp));
}

void FontAtlas::Prebake(const std::vector<uint32_t>& codepoints) {
    std::vector<std::pair<int, uint32_t>> todo;
    for (int face = 0; face < 2; ++face)
        for (uint32_t cp : codepoints)
            if (!glyphs_.count((static_cast<uint64_t>(face) << 32) | cp)) todo.emplace_back(face, cp);
    // distance fields are slow to make and independent: several threads make them, then
    // they are packed in order, so the atlas is the same as baking one by one
    std::vector<Baked> baked(todo.size());
    const size_t workers = std::clamp<size_t>(UsableCores(), 1, 8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < workers; ++t)
        threads.emplace_back([&, t] {
            GiveWayToMainThread();
            // Each thread takes every workers-th entry and writes only its own slots, so no lock
            // is needed: with 3 workers, thread 1 bakes entries 1, 4, 7 and so on.
            for (size_t i = t; i < todo.size(); i += workers) baked[i] = Bake(todo[i].first, todo[i].second);
        });
    // Place changes the atlas and the glyph map, so it may start only when each thread is done.
    for (std::thread& th : threads) th.join();
    for (size_t i = 0; i < todo.size(); ++i)
        Place((static_cast<uint64_t>(todo[i].first) << 32) | todo[i].second, baked[i]);
}

float FontAtlas::Measure(int face, const std::vector<uint32_t>& line) {
    float w = 0.0f;
    for (size_t i = 0; i < line.size(); ++i) {
        w += Get(face, line[i]).advance;
        // Kerning belongs to the gap between two glyphs: three codepoints add three advances but
        // two kernings.
        if (i + 1 < line.size()) w += Kerning(face, line[i], line[i + 1]);
    }
    return w;
}

GLuint FontAtlas::Texture() {
    if (!texture_) {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, pixels_.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        dirtyMinY_ = kSize;
        dirtyMaxY_ = -1;
    } else if (dirtyMaxY_ >= dirtyMinY_) {
        glBindTexture(GL_TEXTURE_2D, texture_);
        // This is context-wide state that IconAtlas::Texture sets to 4, so it is set again before
        // each upload.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The lower bound is inclusive and the upper exclusive: rows 1 to 40 mean 39 rows. Whole
        // rows are sent, so the source needs no row stride setting.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, dirtyMinY_, kSize, dirtyMaxY_ - dirtyMinY_, GL_RED, GL_UNSIGNED_BYTE,
                        pixels_.data() + static_cast<size_t>(dirtyMinY_) * kSize);
        dirtyMinY_ = kSize;
        dirtyMaxY_ = -1;
    }
    return texture_;
}

}  // namespace render
