/*
 * Turns a track into bytes and back. Save builds the whole image in memory, low byte first
 * whatever the machine, and moves it into place through a temporary file beside the target. Load
 * checks size, magic, count and every float before it hands a track out. Both rely on the same
 * magic and order of seven floats, so a change on one side needs the same change on the other.
 */
#include "replay/GhostTrack.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

namespace replay {

namespace {
constexpr char kMagic[4] = {'P', 'P', 'G', 'T'};
constexpr size_t kFloats = 7;
}  // namespace

bool GhostTrack::Save(const std::filesystem::path& file, std::string* error) const {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // A longer run keeps its first kMaxFrames poses, since Load refuses a higher count.
    const size_t n = std::min(frames.size(), kMaxFrames);
    u32(static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; ++i) {
        const GhostPose& p = frames[i];
        const float f[kFloats] = {p.position.x, p.position.y, p.position.z, p.rotation.w,
                                  p.rotation.x, p.rotation.y, p.rotation.z};
        for (float v : f) u32(std::bit_cast<uint32_t>(v));
    }
    const std::filesystem::path tmp = file.string() + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        if (!o) {
            if (error) *error = "cannot write " + file.string();
            return false;
        }
    }
    // The stream's scope has ended, so the file is closed before it is renamed.
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec && error) *error = "cannot write " + file.string() + ": " + ec.message();
    return !ec;
}

std::optional<GhostTrack> GhostTrack::Load(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<GhostTrack> {
        if (error) *error = "ghost track '" + file.string() + "': " + why;
        return std::nullopt;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return fail("no such file");
    const uintmax_t size = std::filesystem::file_size(file, ec);
    // Bounds the buffer before it is allocated, and the lower limit keeps the reads of magic and
    // count inside it.
    if (ec || size < 8 || size > 8 + kMaxFrames * kFloats * 4) return fail("not a track of a run");
    std::vector<uint8_t> b(static_cast<size_t>(size));
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()))) return fail("cannot read it");
    if (std::memcmp(b.data(), kMagic, 4) != 0) return fail("not a track of a run");
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
        return v;
    };
    const size_t n = u32(4);
    // The count must account for every byte: 2 frames need 8 + 2 * 28 = 64.
    if (n > kMaxFrames || b.size() != 8 + n * kFloats * 4) return fail("damaged");
    GhostTrack t;
    t.frames.resize(n);
    for (size_t i = 0; i < n; ++i) {
        float f[kFloats];
        // Frame 1 starts at byte 8 + 7 * 4 = 36.
        for (size_t k = 0; k < kFloats; ++k) f[k] = std::bit_cast<float>(u32(8 + (i * kFloats + k) * 4));
        for (float v : f)
            if (!std::isfinite(v) || std::fabs(v) > 1e7f) return fail("damaged");
        t.frames[i].position = {f[0], f[1], f[2]};
        t.frames[i].rotation = glm::normalize(glm::quat(f[3], f[4], f[5], f[6]));
    }
    return t;
}

}  // namespace replay
