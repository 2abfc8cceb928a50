#include "replay/Replay.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace replay {

namespace {

constexpr char kMagic[4] = {'P', 'P', 'R', 'P'};

class Writer {
public:
    std::vector<uint8_t> out;
    void U8(uint8_t v) { out.push_back(v); }
    void Varint(uint64_t v) {
        do {
            uint8_t b = v & 0x7f;
            v >>= 7;
            if (v) b |= 0x80;
            out.push_back(b);
        } while (v);
    }
    void Zigzag(int64_t v) { Varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void Fixed(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void F32(float f) { Fixed(std::bit_cast<uint32_t>(f), 4); }
    void F64(double d) { Fixed(std::bit_cast<uint64_t>(d), 8); }
    // A screen coordinate: eighths of a pixel as a small number, else the float itself.
    void Coordinate(float f) {
        const float q = f * 8.0f;
        if (std::fabs(q) < 1e6f && !(f == 0.0f && std::signbit(f)) && q == std::trunc(q) && static_cast<float>(static_cast<int64_t>(q)) / 8.0f == f) {
            const int64_t v = static_cast<int64_t>(q);
            Varint(((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)) << 1);
        } else {
            Varint(1);
            F32(f);
        }
    }
    void Str(const std::string& s) {
        Varint(s.size());
        out.insert(out.end(), s.begin(), s.end());
    }
};

// Reads with bounds; the first failure sticks and names what was being read.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> b) : b_(b) {}
    std::string error;
    bool ok() const { return error.empty(); }
    size_t pos() const { return pos_; }

    uint8_t U8(const char* what) {
        if (!Need(1, what)) return 0;
        return b_[pos_++];
    }
    uint64_t Varint(const char* what) {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (!Need(1, what)) return 0;
            const uint8_t b = b_[pos_++];
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        Fail(what, "a number longer than 64 bits");
        return 0;
    }
    int64_t Zigzag(const char* what) {
        const uint64_t v = Varint(what);
        return static_cast<int64_t>((v >> 1) ^ (~(v & 1) + 1));
    }
    uint64_t Fixed(int bytes, const char* what) {
        if (!Need(static_cast<size_t>(bytes), what)) return 0;
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(b_[pos_++]) << (8 * i);
        return v;
    }
    float F32(const char* what) { return std::bit_cast<float>(static_cast<uint32_t>(Fixed(4, what))); }
    float Coordinate(const char* what) {
        const uint64_t v = Varint(what);
        if (v == 1) return F32(what);
        if (v & 1) {
            Fail(what, "a bad coordinate");
            return 0.0f;
        }
        const uint64_t z = v >> 1;
        const int64_t q = static_cast<int64_t>((z >> 1) ^ (~(z & 1) + 1));
        if (q < -8000000 || q > 8000000) {
            Fail(what, "out of range");
            return 0.0f;
        }
        return static_cast<float>(q) / 8.0f;
    }
    double F64(const char* what) { return std::bit_cast<double>(Fixed(8, what)); }
    std::string Str(const char* what, size_t max) {
        const uint64_t n = Varint(what);
        if (!ok()) return {};
        if (n > max) {
            Fail(what, "longer than " + std::to_string(max) + " bytes");
            return {};
        }
        if (!Need(n, what)) return {};
        std::string s(reinterpret_cast<const char*>(b_.data() + pos_), n);
        pos_ += n;
        return s;
    }
    // A small count or index, at most `max`.
    int64_t Bounded(const char* what, uint64_t max) {
        const uint64_t v = Varint(what);
        if (ok() && v > max) Fail(what, std::to_string(v) + " is more than " + std::to_string(max));
        return static_cast<int64_t>(v);
    }
    void Fail(const char* what, const std::string& why) {
        if (error.empty()) error = std::string(what) + " at byte " + std::to_string(pos_) + ": " + why;
    }

private:
    bool Need(size_t n, const char* what) {
        if (!ok()) return false;
        if (b_.size() - pos_ < n) {
            Fail(what, "the file ends early");
            return false;
        }
        return true;
    }
    std::span<const uint8_t> b_;
    size_t pos_ = 0;
};

bool IsPointer(EventKind k) { return k <= EventKind::PointerUp; }

// The kind byte: the kind in its low five bits, and three flags.
constexpr uint8_t kBeforeStep = 0x80;
constexpr uint8_t kSamePlace = 0x40;  // a place of a recent pointer event, by its index
constexpr uint8_t kSameId = 0x20;     // the pointer of the event before

// What pointer events refer back to: the pointer of the event before, and the places of
// the last kPlaces pointer events, the latest first (a finger presses the same few
// controls again and again).
struct PointerMemory {
    static constexpr size_t kPlaces = 32;
    int64_t lastId = 0;
    std::vector<std::pair<uint32_t, uint32_t>> places;  // float bits, so -0 and 0 differ
    static std::pair<uint32_t, uint32_t> Bits(float x, float y) {
        return {std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y)};
    }
    int Find(float x, float y) const {
        const auto it = std::find(places.begin(), places.end(), Bits(x, y));
        return it == places.end() ? -1 : static_cast<int>(it - places.begin());
    }
    void Use(float x, float y) {
        const auto b = Bits(x, y);
        std::erase(places, b);
        places.insert(places.begin(), b);
        if (places.size() > kPlaces) places.pop_back();
    }
};

}  // namespace

uint64_t Fnv(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
    return h;
}

std::vector<uint8_t> Replay::Encode() const {
    Writer w;
    w.out.insert(w.out.end(), std::begin(kMagic), std::end(kMagic));
    w.U8(kFormat);
    w.Str(version);
    w.Fixed(dataDigest, 8);
    w.U8(static_cast<uint8_t>(mode));
    w.U8(static_cast<uint8_t>(stage));
    w.Varint(static_cast<uint64_t>(bus));
    w.U8(static_cast<uint8_t>(body));
    w.Varint(static_cast<uint64_t>(tune));
    w.U8(static_cast<uint8_t>(steer));
    w.U8(static_cast<uint8_t>(steerPos));
    w.Fixed(seed, 8);
    w.F64(time);
    w.F64(fixedTime);
    w.F64(accumulator);
    w.F32(frameDelta);
    w.Varint(static_cast<uint64_t>(frameCount));
    w.Zigzag(clockMs);
    w.U8(selfClosingAdverts ? 1 : 0);
    w.Varint(settings.size());
    for (const Setting& s : settings) {
        w.Str(s.key);
        w.U8(s.kind);
        if (s.kind == Setting::Int) w.Zigzag(s.i);
        else if (s.kind == Setting::Float) w.F32(s.f);
        else w.Str(s.text);
    }
    w.Str(record);
    w.Zigzag(totalScore);
    w.Zigzag(coins);
    w.F32(seconds);
    w.U8(gameOver ? 1 : 0);
    w.Varint(static_cast<uint64_t>(frames));
    w.Varint(events.size());
    int64_t last = 0;
    PointerMemory memory;
    for (const Event& e : events) {
        w.Varint(static_cast<uint64_t>(e.frame - last));
        last = e.frame;
        uint8_t kind = static_cast<uint8_t>(static_cast<uint8_t>(e.kind) | (e.beforeStep ? kBeforeStep : 0));
        const bool pointer = IsPointer(e.kind);
        const bool sameId = pointer && e.id == memory.lastId;
        const int place = pointer ? memory.Find(e.x, e.y) : -1;
        const bool samePlace = place >= 0;
        if (sameId) kind |= kSameId;
        if (samePlace) kind |= kSamePlace;
        w.U8(kind);
        switch (e.kind) {
            case EventKind::PointerDown:
            case EventKind::PointerMove:
            case EventKind::PointerUp:
                if (!sameId) w.Zigzag(static_cast<int64_t>(e.id) - memory.lastId);
                if (samePlace) {
                    w.U8(static_cast<uint8_t>(place));
                } else {
                    w.Coordinate(e.x);
                    w.Coordinate(e.y);
                }
                memory.lastId = e.id;
                memory.Use(e.x, e.y);
                break;
            case EventKind::KeyDown:
            case EventKind::KeyUp: w.Str(e.name); break;
            case EventKind::Axis:
                w.Str(e.name);
                w.F32(e.x);
                break;
            case EventKind::Tilt: w.F32(e.x); break;
            case EventKind::Screen:
                w.F32(e.x);
                w.F32(e.y);
                break;
            case EventKind::Device:
            case EventKind::Focus: w.U8(static_cast<uint8_t>(e.id)); break;
            case EventKind::Controls: break;
        }
    }
    w.Fixed(Fnv(kFnvBasis, w.out.data(), w.out.size()), 8);
    return std::move(w.out);
}

std::optional<Replay> Replay::Decode(std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Replay> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (bytes.size() > kMaxBytes) return fail("larger than " + std::to_string(kMaxBytes) + " bytes");
    if (bytes.size() < sizeof kMagic + 1 + 8 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return fail("not a Parapap replay");
    if (bytes[4] != kFormat)
        return fail("replay format " + std::to_string(bytes[4]) + ", this game reads format " + std::to_string(kFormat));
    const size_t body = bytes.size() - 8;
    uint64_t sum = 0;
    for (int i = 0; i < 8; ++i) sum |= static_cast<uint64_t>(bytes[body + static_cast<size_t>(i)]) << (8 * i);
    if (Fnv(kFnvBasis, bytes.data(), body) != sum) return fail("damaged (its checksum does not match)");

    Reader r(bytes.first(body));
    Replay out;
    r.Fixed(5, "header");
    out.version = r.Str("game version", kMaxText);
    out.dataDigest = r.Fixed(8, "data digest");
    out.mode = static_cast<int>(r.U8("mode"));
    out.stage = static_cast<int>(r.U8("stage"));
    out.bus = static_cast<int>(r.Bounded("bus", 1000));
    out.body = static_cast<int>(r.U8("body"));
    out.tune = static_cast<int>(r.Bounded("horn tune", 1000));
    out.steer = static_cast<int>(r.U8("control method"));
    out.steerPos = static_cast<int>(r.U8("steering side"));
    if (r.ok() && (out.mode > 2 || out.stage > 3 || out.body > 1 || out.steer > 2 || out.steerPos > 1))
        r.Fail("setup", "a mode, stage, body, control method or side the game does not have");
    out.seed = r.Fixed(8, "seed");
    out.time = r.F64("time");
    out.fixedTime = r.F64("fixed time");
    out.accumulator = r.F64("physics remainder");
    out.frameDelta = r.F32("frame delta");
    out.frameCount = r.Bounded("frame number", uint64_t{1} << 40);
    if (r.ok() && !(std::isfinite(out.time) && std::isfinite(out.fixedTime) && std::isfinite(out.accumulator) &&
                    std::isfinite(out.frameDelta) && out.time >= 0.0 && out.time < 1e9 && out.fixedTime >= 0.0 &&
                    out.fixedTime < 1e9 && out.accumulator >= 0.0 && out.accumulator < 1.0 &&
                    out.frameDelta >= 0.0f && out.frameDelta <= 1.0f))
        r.Fail("clock", "times out of range");
    out.clockMs = r.Zigzag("local clock");
    out.selfClosingAdverts = (r.U8("flags") & 1) != 0;
    const int64_t nSettings = r.Bounded("number of settings", kMaxSettings);
    for (int64_t i = 0; r.ok() && i < nSettings; ++i) {
        Setting s;
        s.key = r.Str("setting name", kMaxText);
        const uint8_t kind = r.U8("setting kind");
        if (kind > Setting::Text) r.Fail("setting kind", "unknown kind " + std::to_string(kind));
        s.kind = static_cast<Setting::Kind>(kind);
        if (s.kind == Setting::Int) s.i = r.Zigzag("setting");
        else if (s.kind == Setting::Float) s.f = r.F32("setting");
        else s.text = r.Str("setting", kMaxText);
        if (r.ok() && s.kind == Setting::Int && (s.i < INT32_MIN || s.i > INT32_MAX))
            r.Fail("setting", "'" + s.key + "' out of range");
        out.settings.push_back(std::move(s));
    }
    out.record = r.Str("player record", kMaxRecord);
    out.totalScore = r.Zigzag("total score");
    out.coins = r.Zigzag("coins");
    out.seconds = r.F32("seconds played");
    out.gameOver = r.U8("game over") != 0;
    out.frames = r.Bounded("number of frames", kMaxFrames);
    const int64_t nEvents = r.Bounded("number of events", kMaxEvents);
    int64_t frame = 0;
    PointerMemory memory;
    for (int64_t i = 0; r.ok() && i < nEvents; ++i) {
        Event e;
        frame += r.Bounded("event frame", static_cast<uint64_t>(kMaxFrames));
        e.frame = frame;
        const uint8_t k = r.U8("event kind");
        e.beforeStep = (k & kBeforeStep) != 0;
        const uint8_t kind = k & 0x1f;
        if (kind > static_cast<uint8_t>(EventKind::Controls)) {
            r.Fail("event kind", "unknown kind " + std::to_string(kind));
            break;
        }
        e.kind = static_cast<EventKind>(kind);
        if ((k & (kSameId | kSamePlace)) && !IsPointer(e.kind)) r.Fail("event kind", "pointer flags on another kind");
        if (r.ok() && IsPointer(e.kind)) {
            const int64_t id = (k & kSameId) ? memory.lastId : memory.lastId + r.Zigzag("pointer id");
            if (id < -1000000 || id > 1000000) r.Fail("pointer id", "out of range");
            e.id = static_cast<int>(id);
            if (k & kSamePlace) {
                const size_t place = r.U8("pointer place");
                if (place >= memory.places.size()) {
                    r.Fail("pointer place", "refers to a place no pointer was");
                } else {
                    e.x = std::bit_cast<float>(memory.places[place].first);
                    e.y = std::bit_cast<float>(memory.places[place].second);
                }
            } else {
                e.x = r.Coordinate("pointer x");
                e.y = r.Coordinate("pointer y");
            }
            memory.lastId = e.id;
            memory.Use(e.x, e.y);
        } else if (e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp) {
            e.name = r.Str("key", kMaxText);
        } else if (e.kind == EventKind::Axis) {
            e.name = r.Str("control", kMaxText);
            e.x = r.F32("axis value");
        } else if (e.kind == EventKind::Tilt) {
            e.x = r.F32("tilt");
        } else if (e.kind == EventKind::Screen) {
            e.x = r.F32("screen width");
            e.y = r.F32("screen height");
            if (r.ok() && !(e.x >= 1.0f && e.x <= 65536.0f && e.y >= 1.0f && e.y <= 65536.0f))
                r.Fail("screen size", "out of range");
        } else if (e.kind == EventKind::Device) {
            e.id = r.U8("device");
            if (r.ok() && e.id > 2) r.Fail("device", "unknown device");
        } else if (e.kind == EventKind::Focus) {
            e.id = r.U8("focus");
            if (r.ok() && e.id > 1) r.Fail("focus", "neither 0 nor 1");
        }
        if (r.ok() && !(std::isfinite(e.x) && std::isfinite(e.y) && std::fabs(e.x) < 1e7f && std::fabs(e.y) < 1e7f))
            r.Fail("event", "a value that is not a finite number");
        if (r.ok() && e.frame > out.frames) r.Fail("event frame", "after the last frame of the run");
        out.events.push_back(std::move(e));
    }
    if (r.ok() && r.pos() != body) r.Fail("end", std::to_string(body - r.pos()) + " bytes left over");
    if (!r.ok()) return fail("damaged: " + r.error);
    return out;
}

std::optional<Replay> Replay::Load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Replay> {
        if (error) *error = "replay '" + path + "': " + why;
        return std::nullopt;
    };
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return fail("no such file");
    if (!std::filesystem::is_regular_file(status)) return fail("not a regular file");
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return fail("cannot read it");
    if (size > kMaxBytes) return fail("larger than " + std::to_string(kMaxBytes) + " bytes");
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return fail("cannot read it");
    std::string why;
    auto r = Decode(bytes, &why);
    if (!r) return fail(why);
    return r;
}

bool Replay::Save(const std::string& path, std::string* error) const {
    const std::vector<uint8_t> bytes = Encode();
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            if (error) *error = "cannot write the replay '" + path + "'";
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        if (error) *error = "cannot write the replay '" + path + "': " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace replay
