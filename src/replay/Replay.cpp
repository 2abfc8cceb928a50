/*
 * Turns a recorded run into a compact file and back. Save takes the bytes of Encode, which writes
 * the setup and then the events into one buffer, deflates it and adds a header and a checksum;
 * Load hands a file's bytes to Decode, which checks size, header and checksum before it reads a
 * field. Writing and reading mirror each other field by field, with no tags between, so a change
 * of order on one side must be made on the other. In the current format events refer back to
 * earlier ones through PointerState and NameTable, which both sides must update alike after each
 * event. The older format is only read, by its own event reader.
 */
#include "replay/Replay.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <system_error>
#include <vector>

#include <zlib.h>

namespace replay {

namespace {

// The first four bytes of a replay; Decode refuses data that does not begin with them.
constexpr char kMagic[4] = {'P', 'P', 'R', 'P'};

// Appends values to `out`. Numbers are laid down byte by byte, so the result does not depend on
// the byte order of the machine.
class Writer {
public:
    std::vector<uint8_t> out;
    void U8(uint8_t v) { out.push_back(v); }
    // Seven bits to a byte, the lowest first, with the top bit set while more follow: 300 becomes
    // AC 02. The loop tests after writing, so 0 still takes one byte.
    void Varint(uint64_t v) {
        do {
            uint8_t b = v & 0x7f;
            v >>= 7;
            if (v) b |= 0x80;
            out.push_back(b);
        } while (v);
    }
    // Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0,
    // -1, 1, -2 become 0, 1, 2, 3.
    void Zigzag(int64_t v) { Varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    // The low `bytes` bytes of `v`, the lowest first: 0x0102 in two bytes is 02 01.
    void Fixed(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void F32(float f) { Fixed(std::bit_cast<uint32_t>(f), 4); }
    void F64(double d) { Fixed(std::bit_cast<uint64_t>(d), 8); }
    // A screen coordinate: eighths of a pixel as a small number, else the float itself.
    void Coordinate(float f) {
        const float q = f * 8.0f;
        // The short form is taken only when it gives back the very same float. NaN and values of
        // 125000 pixels or more fail the first test, and -0 is kept out because the integer 0
        // would lose its sign.
        if (std::fabs(q) < 1e6f && !(f == 0.0f && std::signbit(f)) && q == std::trunc(q) && static_cast<float>(static_cast<int64_t>(q)) / 8.0f == f) {
            const int64_t v = static_cast<int64_t>(q);
            // The extra shift leaves the lowest bit 0, which frees the odd numbers for the mark of
            // a plain float. 100.5 is 804 eighths, 1608 after the zigzag and 3216 here, two bytes
            // instead of the five of the float form.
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
    // Takes at most ten bytes, since the shift goes up to 63. A number whose tenth byte still says
    // that more follow is refused.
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
        // Undoes the writer's zigzag without a branch: the right side is 0 for an even number and
        // all ones for an odd one, so 3 gives 1 with its bits flipped, which is -2.
        return static_cast<int64_t>((v >> 1) ^ (~(v & 1) + 1));
    }
    uint64_t Fixed(int bytes, const char* what) {
        if (!Need(static_cast<size_t>(bytes), what)) return 0;
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(b_[pos_++]) << (8 * i);
        return v;
    }
    float F32(const char* what) { return std::bit_cast<float>(static_cast<uint32_t>(Fixed(4, what))); }
    // Reads what Writer::Coordinate wrote: 1 announces a float, an even number holds zigzagged
    // eighths, and another odd number is an error.
    float Coordinate(const char* what) {
        const uint64_t v = Varint(what);
        if (v == 1) return F32(what);
        if (v & 1) {
            Fail(what, "a bad coordinate");
            return 0.0f;
        }
        const uint64_t z = v >> 1;
        const int64_t q = static_cast<int64_t>((z >> 1) ^ (~(z & 1) + 1));
        // Up to a million pixels either way. This is wider than the range in which the writer
        // picks the short form, and such whole numbers are still exact in a float.
        if (q < -8000000 || q > 8000000) {
            Fail(what, "out of range");
            return 0.0f;
        }
        return static_cast<float>(q) / 8.0f;
    }
    double F64(const char* what) { return std::bit_cast<double>(Fixed(8, what)); }
    // The length is held against `max` and then against the bytes left before the string is built,
    // so a false length cannot cause a large allocation.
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
        return ok() ? static_cast<int64_t>(v) : 0;  // 0 once failed: nothing adds a huge number
    }
    // Keeps the first error only, as later ones are just its consequences. The position is where
    // reading stood when the failure was noticed, often just past the bad value.
    void Fail(const char* what, const std::string& why) {
        if (error.empty()) error = std::string(what) + " at byte " + std::to_string(pos_) + ": " + why;
    }

private:
    // Guards each read. After a failure it refuses everything, so the readers return zeros or
    // empty strings and callers need not test after every field.
    bool Need(size_t n, const char* what) {
        if (!ok()) return false;
        // Compares with the bytes left rather than with pos_ + n, which could wrap around for a
        // huge `n`. The subtraction cannot, because pos_ never passes the end.
        if (b_.size() - pos_ < n) {
            Fail(what, "the file ends early");
            return false;
        }
        return true;
    }
    std::span<const uint8_t> b_;
    size_t pos_ = 0;
};

// Relies on the pointer kinds being the first values of EventKind, up to PointerUp.
bool IsPointer(EventKind k) { return k <= EventKind::PointerUp; }

using Place = std::pair<uint32_t, uint32_t>;  // float bits, so -0 and 0 differ
Place Bits(float x, float y) { return {std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y)}; }

// A coordinate in whole eighths of a pixel, when it is exactly one (never -0).
std::optional<int64_t> Eighths(float f) {
    const float q = f * 8.0f;
    // The limit is written as a negated comparison so that NaN is turned away too. Within it the
    // eighths are exact: 12.25 gives 98, while 0.1 gives 0.8 and so no result.
    if (!(std::fabs(q) < 8e6f) || (f == 0.0f && std::signbit(f)) || q != std::trunc(q)) return std::nullopt;
    const int64_t v = static_cast<int64_t>(q);
    if (static_cast<float>(v) / 8.0f != f) return std::nullopt;
    return v;
}

// An analogue value in whole 1/256ths, when it is exactly one (never -0): the pad's stick
// is handed to the game on that grid.
constexpr float kAxisSteps = 256.0f;
// Gives 128 for 0.5. The bound is 2 to the 24th, up to which a float holds every whole number
// exactly.
std::optional<int64_t> AxisSteps(float v) {
    const float q = v * kAxisSteps;
    if (!(std::fabs(q) <= 16777216.0f) || (v == 0.0f && std::signbit(v)) || q != std::trunc(q)) return std::nullopt;
    const int64_t n = static_cast<int64_t>(q);
    if (static_cast<float>(n) / kAxisSteps != v) return std::nullopt;
    return n;
}

// How an analogue control's value follows its name's varint (its two low bits).
enum AxisValue : uint8_t { kAxisFloat = 0, kAxisSame = 1, kAxisStep = 2 };

// ---- the fields before the events: the same in both formats

void WriteSetup(Writer& w, const Replay& r) {
    w.Str(r.version);
    w.Fixed(r.dataDigest, 8);
    w.U8(static_cast<uint8_t>(r.mode));
    w.U8(static_cast<uint8_t>(r.stage));
    w.Varint(static_cast<uint64_t>(r.bus));
    w.U8(static_cast<uint8_t>(r.body));
    w.Varint(static_cast<uint64_t>(r.tune));
    w.U8(static_cast<uint8_t>(r.steer));
    w.U8(static_cast<uint8_t>(r.steerPos));
    w.Fixed(r.seed, 8);
    w.F64(r.time);
    w.F64(r.fixedTime);
    w.F64(r.accumulator);
    w.F32(r.frameDelta);
    w.Varint(static_cast<uint64_t>(r.frameCount));
    w.Zigzag(r.clockMs);
    w.U8(r.selfClosingAdverts ? 1 : 0);
    w.Varint(r.settings.size());
    for (const Setting& s : r.settings) {
        w.Str(s.key);
        w.U8(s.kind);
        if (s.kind == Setting::Int) w.Zigzag(s.i);
        else if (s.kind == Setting::Float) w.F32(s.f);
        else w.Str(s.text);
    }
    w.Str(r.record);
    w.Zigzag(r.totalScore);
    w.Zigzag(r.coins);
    w.F32(r.seconds);
    w.U8(r.gameOver ? 1 : 0);
    w.Varint(static_cast<uint64_t>(r.frames));
}

// Reads and range-checks the setup. It must run before the events are read, because CheckEvent
// compares their frames with out.frames, the last field here. On failure `out` is left half filled
// and Decode throws it away.
void ReadSetup(Reader& r, Replay& out) {
    out.version = r.Str("game version", Replay::kMaxText);
    out.dataDigest = r.Fixed(8, "data digest");
    out.mode = static_cast<int>(r.U8("mode"));
    out.stage = static_cast<int>(r.U8("stage"));
    out.bus = static_cast<int>(r.Bounded("bus", 1000));
    out.body = static_cast<int>(r.U8("body"));
    out.tune = static_cast<int>(r.Bounded("horn tune", 1000));
    out.steer = static_cast<int>(r.U8("control method"));
    out.steerPos = static_cast<int>(r.U8("steering side"));
    // Refuses values outside the game's ranges here, so that a decoded replay cannot carry them
    // further.
    if (r.ok() && (out.mode > 2 || out.stage > 3 || out.body > 1 || out.steer > 2 || out.steerPos > 1))
        r.Fail("setup", "a mode, stage, body, control method or side the game does not have");
    out.seed = r.Fixed(8, "seed");
    out.time = r.F64("time");
    out.fixedTime = r.F64("fixed time");
    out.accumulator = r.F64("physics remainder");
    out.frameDelta = r.F32("frame delta");
    out.frameCount = r.Bounded("frame number", uint64_t{1} << 40);
    // The whole condition is negated, so a NaN, for which every comparison is false, is refused as
    // well. The physics remainder must be below one second and a frame no longer than one.
    if (r.ok() && !(std::isfinite(out.time) && std::isfinite(out.fixedTime) && std::isfinite(out.accumulator) &&
                    std::isfinite(out.frameDelta) && out.time >= 0.0 && out.time < 1e9 && out.fixedTime >= 0.0 &&
                    out.fixedTime < 1e9 && out.accumulator >= 0.0 && out.accumulator < 1.0 &&
                    out.frameDelta >= 0.0f && out.frameDelta <= 1.0f))
        r.Fail("clock", "times out of range");
    out.clockMs = r.Zigzag("local clock");
    out.selfClosingAdverts = (r.U8("flags") & 1) != 0;
    const int64_t nSettings = r.Bounded("number of settings", Replay::kMaxSettings);
    for (int64_t i = 0; r.ok() && i < nSettings; ++i) {
        Setting s;
        s.key = r.Str("setting name", Replay::kMaxText);
        const uint8_t kind = r.U8("setting kind");
        // After this failure the reads below return nothing, and the loop ends at its next test.
        if (kind > Setting::Text) r.Fail("setting kind", "unknown kind " + std::to_string(kind));
        s.kind = static_cast<Setting::Kind>(kind);
        if (s.kind == Setting::Int) s.i = r.Zigzag("setting");
        else if (s.kind == Setting::Float) s.f = r.F32("setting");
        else s.text = r.Str("setting", Replay::kMaxText);
        // The value travels as 64 bits but has to fit a 32-bit integer.
        if (r.ok() && s.kind == Setting::Int && (s.i < INT32_MIN || s.i > INT32_MAX))
            r.Fail("setting", "'" + s.key + "' out of range");
        if (r.ok() && s.kind == Setting::Float && !std::isfinite(s.f))
            r.Fail("setting", "'" + s.key + "' is not a finite number");
        out.settings.push_back(std::move(s));
    }
    out.record = r.Str("player record", Replay::kMaxRecord);
    out.totalScore = r.Zigzag("total score");
    out.coins = r.Zigzag("coins");
    out.seconds = r.F32("seconds played");
    if (r.ok() && !(std::isfinite(out.seconds) && out.seconds >= 0.0f)) r.Fail("seconds played", "out of range");
    out.gameOver = r.U8("game over") != 0;
    out.frames = r.Bounded("number of frames", Replay::kMaxFrames);
}

// What every event read must satisfy, whatever the format.
void CheckEvent(Reader& r, const Event& e, const Replay& out) {
    if (!r.ok()) return;
    if (IsPointer(e.kind) && (e.id < -1000000 || e.id > 1000000)) r.Fail("pointer id", "out of range");
    else if (e.kind == EventKind::Screen && !(e.x >= 1.0f && e.x <= 65536.0f && e.y >= 1.0f && e.y <= 65536.0f))
        r.Fail("screen size", "out of range");
    else if (e.kind == EventKind::Device && (e.id < 0 || e.id > 2)) r.Fail("device", "unknown device");
    else if (e.kind == EventKind::Focus && (e.id < 0 || e.id > 1)) r.Fail("focus", "neither 0 nor 1");
    else if (!(std::isfinite(e.x) && std::isfinite(e.y) && std::fabs(e.x) < 1e7f && std::fabs(e.y) < 1e7f))
        r.Fail("event", "a value that is not a finite number");
    else if (e.frame > out.frames) r.Fail("event frame", "after the last frame of the run");
}

// ---- format 1 (read only): a varint of frames and a kind byte before every event

// The kind byte: the kind in its low five bits, and three flags.
constexpr uint8_t kBeforeStep = 0x80;
// The flags sit above the five kind bits: E1 is kind 1 with all three set, that is before the
// step, at a recent place and by the same pointer.
constexpr uint8_t kSamePlace = 0x40;  // a place of a recent pointer event, by its index
constexpr uint8_t kSameId = 0x20;     // the pointer of the event before

// What format-1 pointer events refer back to: the pointer of the event before, and the
// places of the last kPlaces pointer events, the latest first.
struct PointerMemoryV1 {
    static constexpr size_t kPlaces = 32;
    int64_t lastId = 0;
    std::vector<Place> places;
    // Moves the place to the front instead of adding it twice, so the list stays distinct and an
    // index always counts back from the latest. The size and this order are part of format 1:
    // other values would make old files decode to other places.
    void Use(float x, float y) {
        const Place b = Bits(x, y);
        std::erase(places, b);
        places.insert(places.begin(), b);
        if (places.size() > kPlaces) places.pop_back();
    }
};

// Rebuilds the events in order, each relative to the one before, and adds each pointer event to
// `memory` so that later ones can refer to it.
void ReadEventsV1(Reader& r, Replay& out) {
    const int64_t nEvents = r.Bounded("number of events", Replay::kMaxEvents);
    int64_t frame = 0;
    PointerMemoryV1 memory;
    for (int64_t i = 0; r.ok() && i < nEvents; ++i) {
        Event e;
        // Frames are stored as differences and never negative, so the events come out in frame
        // order.
        frame += r.Bounded("event frame", static_cast<uint64_t>(Replay::kMaxFrames));
        e.frame = frame;
        const uint8_t k = r.U8("event kind");
        e.beforeStep = (k & kBeforeStep) != 0;
        const uint8_t kind = k & 0x1f;
        // Controls counts as the last kind. Leaving the loop here keeps a number outside the enum
        // from being cast to it.
        if (kind > static_cast<uint8_t>(EventKind::Controls)) {
            r.Fail("event kind", "unknown kind " + std::to_string(kind));
            break;
        }
        e.kind = static_cast<EventKind>(kind);
        if ((k & (kSameId | kSamePlace)) && !IsPointer(e.kind)) r.Fail("event kind", "pointer flags on another kind");
        if (r.ok() && IsPointer(e.kind)) {
            const int64_t step = (k & kSameId) ? 0 : r.Zigzag("pointer id");
            // The step is bounded before it is added, so the sum cannot overflow. A step out of
            // bounds becomes INT64_MAX, which the next test refuses.
            const int64_t id = step >= -2000000 && step <= 2000000 ? memory.lastId + step : INT64_MAX;
            if (id < -1000000 || id > 1000000) r.Fail("pointer id", "out of range");
            e.id = static_cast<int>(id);
            if (k & kSamePlace) {
                const size_t place = r.U8("pointer place");
                // The index counts from the latest place. With three places known, 0 to 2 are
                // valid and 3 is an error.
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
            // Comes after the place has been looked up, because it reorders the list the index
            // refers to.
            memory.Use(e.x, e.y);
        } else if (e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp) {
            e.name = r.Str("key", Replay::kMaxText);
        } else if (e.kind == EventKind::Axis) {
            e.name = r.Str("control", Replay::kMaxText);
            e.x = r.F32("axis value");
        } else if (e.kind == EventKind::Tilt) {
            e.x = r.F32("tilt");
        } else if (e.kind == EventKind::Screen) {
            e.x = r.F32("screen width");
            e.y = r.F32("screen height");
        } else if (e.kind == EventKind::Device) {
            e.id = r.U8("device");
        } else if (e.kind == EventKind::Focus) {
            e.id = r.U8("focus");
        }
        CheckEvent(r, e, out);
        out.events.push_back(std::move(e));
    }
}

// ---- format 2: the events refer back to what came before them, and the whole file after
// its header is deflated

// The event byte: the kind in bits 0-3, the frames since the event before in bits 4-6
// (7: a varint of the frames less 7 follows), bit 7: fed before the frame's step.
constexpr int kStepShift = 4;
// A step of 0 to 6 fits in the event byte. A step of 7 is stored as 7 followed by 0, and a step of
// 9 as 7 followed by 2.
constexpr uint8_t kStepFollows = 7;

// A pointer event's second byte: who (bits 0-2) and where (bits 3-7).
enum Who : uint8_t {
    // Who fills three bits and Where five, so together they take exactly one byte. The numbers are
    // stored in files and must not change.
    kNewPointer = 0,   // one above the highest id so far (a new finger)
    kDownFirst = 1,    // 1-5: the newest, second newest ... pointer held down
    kDownLast = 5,
    kLastPointer = 6,  // the pointer of the last pointer event
    kIdFollows = 7,    // a zigzag of the id less the last pointer's
};
enum Where : uint8_t {
    kPlaceFollows = 0,  // two coordinates
    kPlaceMoved = 1,    // two zigzags: eighths of a pixel from the base place
    kBasePlace = 2,     // the base place: the pointer's own last place, else the last pointer event's
    kRecentFirst = 3,   // 3-31: one of the last 29 places, the latest first
    kRecentLast = 31,
};

// What a format 2 pointer event can refer to. The writer and the reader each keep one and call
// After for every pointer event, once it is coded; if the two ever differed, all later references
// would name wrong pointers or places. For the same reason the sizes below belong to the format.
struct PointerState {
    static constexpr size_t kPlaces = kRecentLast - kRecentFirst + 1;
    static constexpr size_t kHeld = 16;   // pointers held down that are kept track of
    static constexpr size_t kKnown = 8;   // pointers whose last place is kept
    int64_t highest = 0;
    int64_t lastId = 0;
    Place lastPlace = Bits(0.0f, 0.0f);
    std::vector<int64_t> held;                          // pressed, not released; the newest last
    std::vector<std::pair<int64_t, Place>> known;       // the newest first
    std::vector<Place> places;                          // distinct, the latest first

    // Falls back to the place of the last pointer event when the pointer is new or has dropped out
    // of `known`; before the first event that is 0, 0.
    Place Base(int64_t id) const {
        for (const auto& [k, p] : known)
            if (k == id) return p;
        return lastPlace;
    }
    // The code that names `id`, the first that fits.
    uint8_t WhoIs(int64_t id) const {
        if (id == highest + 1) return kNewPointer;
        for (size_t i = 0; i + kDownFirst <= kDownLast && i < held.size(); ++i)
            if (held[held.size() - 1 - i] == id) return static_cast<uint8_t>(kDownFirst + i);
        return id == lastId ? kLastPointer : kIdFollows;
    }
    // The id of code `who` (kIdFollows: the caller reads it); none when it names no pointer.
    std::optional<int64_t> Id(uint8_t who) const {
        if (who == kNewPointer) return highest + 1;
        if (who == kLastPointer) return lastId;
        // For kIdFollows this is index 6, whose result means nothing; ReadEvents replaces it with
        // the id it reads.
        const size_t i = static_cast<size_t>(who - kDownFirst);
        if (i >= held.size()) return std::nullopt;
        return held[held.size() - 1 - i];
    }
    // Moves the state on past `e`. Base, WhoIs and Id must be asked before this call, since they
    // describe the time before the event.
    void After(const Event& e) {
        highest = std::max<int64_t>(highest, e.id);
        lastId = e.id;
        lastPlace = Bits(e.x, e.y);
        // The old entry goes first, so that each pointer is listed once and the oldest is the one
        // dropped at the end.
        std::erase_if(known, [&](const auto& k) { return k.first == e.id; });
        known.insert(known.begin(), {e.id, lastPlace});
        if (known.size() > kKnown) known.pop_back();
        std::erase(places, lastPlace);
        places.insert(places.begin(), lastPlace);
        if (places.size() > kPlaces) places.pop_back();
        // A release takes the pointer out of `held`. A press does too before adding it at the end,
        // so a pointer pressed twice without a release is held once, as the newest.
        if (e.kind != EventKind::PointerMove) std::erase(held, e.id);
        if (e.kind == EventKind::PointerDown) {
            held.push_back(e.id);
            if (held.size() > kHeld) held.erase(held.begin());
        }
    }
};

// Key and control names, each written once and then referred to by its place in the table;
// with the last value of each control.
struct NameTable {
    static constexpr size_t kMax = 64;
    std::vector<std::string> names;
    std::vector<std::optional<uint32_t>> values;  // float bits
    std::optional<uint32_t> lastAxis;             // the value of the last analogue event
    // 1 + the name's place, or 0 when it is not in the table.
    size_t Find(const std::string& name) const {
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? 0 : static_cast<size_t>(it - names.begin()) + 1;
    }
    size_t Add(const std::string& name) {
        // Once 64 names are in, a further one is not kept and gets 0; it is then spelled out at
        // each use, on both sides.
        if (names.size() >= kMax) return 0;
        names.push_back(name);
        values.emplace_back();
        return names.size();
    }
};

// Writes each event as one byte of kind and step, followed by what that kind needs, always as the
// difference from the state so far. The events must be in frame order: a step back would become a
// huge varint that ReadEvents refuses.
void WriteEvents(Writer& w, const std::vector<Event>& events) {
    w.Varint(events.size());
    int64_t last = 0;
    PointerState pointers;
    NameTable table;
    // a name by reference; `low` joins it as its two low bits when given
    auto name = [&](const std::string& n, std::optional<uint8_t> low) -> size_t {
        size_t ref = table.Find(n);
        const bool fresh = ref == 0;
        // An axis event packs its AxisValue into the two low bits: the third name with kAxisStep
        // is 3 * 4 + 2 = 14. A new name has 0 in the upper bits and its text follows.
        const uint64_t code = low ? (static_cast<uint64_t>(ref) << 2) | *low : ref;
        w.Varint(code);
        if (fresh) {
            w.Str(n);
            ref = table.Add(n);
        }
        return ref;
    };
    for (const Event& e : events) {
        const int64_t step = e.frame - last;
        last = e.frame;
        const uint8_t stepCode = step >= 0 && step < kStepFollows ? static_cast<uint8_t>(step) : kStepFollows;
        w.U8(static_cast<uint8_t>(static_cast<uint8_t>(e.kind) | (stepCode << kStepShift) | (e.beforeStep ? 0x80 : 0)));
        if (stepCode == kStepFollows) w.Varint(static_cast<uint64_t>(step - kStepFollows));
        switch (e.kind) {
            case EventKind::PointerDown:
            case EventKind::PointerMove:
            case EventKind::PointerUp: {
                const uint8_t who = pointers.WhoIs(e.id);
                const Place here = Bits(e.x, e.y), base = pointers.Base(e.id);
                const auto recent = std::find(pointers.places.begin(), pointers.places.end(), here);
                const auto qx = Eighths(e.x), qy = Eighths(e.y);
                // A move can be stored only when both the old and the new place lie on the grid of
                // eighths, because the reader adds whole eighths to the old one.
                const auto bx = Eighths(std::bit_cast<float>(base.first)), by = Eighths(std::bit_cast<float>(base.second));
                uint8_t where = kPlaceFollows;
                // Tried from shortest to longest: the base place and a recent place need no
                // further bytes, a move needs two zigzags, and two coordinates are the last
                // resort.
                if (here == base) where = kBasePlace;
                else if (recent != pointers.places.end())
                    where = static_cast<uint8_t>(kRecentFirst + (recent - pointers.places.begin()));
                else if (qx && qy && bx && by) where = kPlaceMoved;
                w.U8(static_cast<uint8_t>(who | (where << 3)));
                if (who == kIdFollows) w.Zigzag(static_cast<int64_t>(e.id) - pointers.lastId);
                if (where == kPlaceMoved) {
                    // From 100, 200 to 100.5, 199 the moves are 4 and -8 eighths, stored as 8 and
                    // 15 in one byte each.
                    w.Zigzag(*qx - *bx);
                    w.Zigzag(*qy - *by);
                } else if (where == kPlaceFollows) {
                    w.Coordinate(e.x);
                    w.Coordinate(e.y);
                }
                // Only now, since `who`, `where` and the differences above were all taken from the
                // state before this event.
                pointers.After(e);
                break;
            }
            case EventKind::KeyDown:
            case EventKind::KeyUp: name(e.name, std::nullopt); break;
            case EventKind::Axis: {
                const uint32_t bits = std::bit_cast<uint32_t>(e.x);
                const size_t known = table.Find(e.name);
                // Looked up before name() runs, because the way the value is stored has to be
                // known for the low bits of the name's code.
                const std::optional<uint32_t> before = known ? table.values[known - 1] : std::nullopt;
                const auto steps = AxisSteps(e.x);
                const auto stepsBefore = before ? AxisSteps(std::bit_cast<float>(before.value_or(0))) : std::nullopt;
                // Equal bits need no value at all, and two values on the 1/256 grid need only
                // their difference: from 0.25 to 0.3125 is 16 steps, one byte instead of four. A
                // control without an earlier value gets the plain float.
                const uint8_t how = before == bits ? kAxisSame : steps && stepsBefore ? kAxisStep : kAxisFloat;
                const size_t ref = name(e.name, how);
                if (how == kAxisStep) w.Zigzag(*steps - *stepsBefore);
                else if (how == kAxisFloat) w.F32(e.x);
                // A name the full table did not take has no slot, so its values are always written
                // as floats.
                if (ref) table.values[ref - 1] = bits;
                table.lastAxis = bits;
                break;
            }
            case EventKind::Tilt: {
                // A tilt with the same bits as the last analogue value takes one byte. Tilt itself
                // leaves lastAxis alone, and the reader does the same.
                const bool asAxis = table.lastAxis == std::bit_cast<uint32_t>(e.x);
                w.U8(asAxis ? 1 : 0);
                if (!asAxis) w.F32(e.x);
                break;
            }
            case EventKind::Screen:
                w.F32(e.x);
                w.F32(e.y);
                break;
            case EventKind::Device:
            case EventKind::Focus: w.U8(static_cast<uint8_t>(e.id)); break;
            case EventKind::Controls: break;
        }
    }
}

// The mirror of WriteEvents: it takes the same steps and updates `pointers` and `table` at the
// same points, while checking each reference before using it.
void ReadEvents(Reader& r, Replay& out) {
    const int64_t nEvents = r.Bounded("number of events", Replay::kMaxEvents);
    int64_t frame = 0;
    PointerState pointers;
    NameTable table;
    // a name by reference (the code's bit 0 is a flag when `flagged`); 0 when the name is
    // not kept in the table
    auto name = [&](uint8_t* low, std::string& n) -> size_t {
        // The largest code a writer makes is 64 * 4 + 2 = 258, just under this bound of 260.
        // Whether the name is really in the table is tested below.
        uint64_t code = r.Bounded("name", (NameTable::kMax + 1) * 4);
        if (low) {
            *low = static_cast<uint8_t>(code & 3);
            code >>= 2;
        }
        if (!r.ok()) return 0;
        if (code == 0) {
            n = r.Str("name", Replay::kMaxText);
            // Added at the point where the writer added it, so the places of later names agree.
            return r.ok() ? table.Add(n) : 0;
        }
        if (code > table.names.size()) {
            r.Fail("name", "refers to a name not yet given");
            return 0;
        }
        n = table.names[code - 1];
        return static_cast<size_t>(code);
    };
    for (int64_t i = 0; r.ok() && i < nEvents; ++i) {
        Event e;
        const uint8_t k = r.U8("event");
        const uint8_t stepCode = (k >> kStepShift) & 7;
        // Code 7 stands for seven frames plus the varint after it; the smaller codes are the step
        // itself.
        frame += stepCode == kStepFollows
                     ? kStepFollows + r.Bounded("event frame", static_cast<uint64_t>(Replay::kMaxFrames))
                     : stepCode;
        e.frame = frame;
        e.beforeStep = (k & 0x80) != 0;
        const uint8_t kind = k & 0x0f;
        if (r.ok() && kind > static_cast<uint8_t>(EventKind::Controls)) {
            r.Fail("event kind", "unknown kind " + std::to_string(kind));
            break;
        }
        e.kind = static_cast<EventKind>(kind);
        // A failed read yields a zero byte, which would otherwise be taken for an event of kind 0.
        if (!r.ok()) break;
        switch (e.kind) {
            case EventKind::PointerDown:
            case EventKind::PointerMove:
            case EventKind::PointerUp: {
                const uint8_t p = r.U8("pointer");
                const uint8_t who = p & 7, where = p >> 3;
                std::optional<int64_t> id = pointers.Id(who);
                if (who == kIdFollows) {
                    const int64_t step = r.Zigzag("pointer id");
                    // Bounded before the addition so that it cannot overflow; a step outside
                    // becomes an id that the range test below refuses.
                    id = step >= -2000000 && step <= 2000000 ? pointers.lastId + step : INT64_MAX;
                }
                if (!id) {
                    // The break leaves only the switch. The event is still appended, but the loop
                    // then ends on the error and Decode drops the whole replay.
                    r.Fail("pointer", "names a pointer that is not held");
                    break;
                }
                if (*id < -1000000 || *id > 1000000) {
                    r.Fail("pointer id", "out of range");
                    break;
                }
                e.id = static_cast<int>(*id);
                const Place base = pointers.Base(*id);
                // This already is the answer for kBasePlace, which therefore has no branch below.
                Place place = base;
                if (where == kPlaceFollows) {
                    const float x = r.Coordinate("pointer x"), y = r.Coordinate("pointer y");
                    place = Bits(x, y);
                } else if (where == kPlaceMoved) {
                    const auto bx = Eighths(std::bit_cast<float>(base.first));
                    const auto by = Eighths(std::bit_cast<float>(base.second));
                    const int64_t dx = r.Zigzag("pointer x"), dy = r.Zigzag("pointer y");
                    // The writer stores a move only from a base on the grid, so a file that claims
                    // another is damaged.
                    if (r.ok() && !(bx && by)) r.Fail("pointer place", "a move from a place off the grid");
                    else if (r.ok() && (dx < -16000000 || dx > 16000000 || dy < -16000000 || dy > 16000000))
                        r.Fail("pointer place", "out of range");
                    else if (r.ok())
                        place = Bits(static_cast<float>(*bx + dx) / 8.0f, static_cast<float>(*by + dy) / 8.0f);
                } else if (where >= kRecentFirst) {
                    const size_t i = static_cast<size_t>(where - kRecentFirst);
                    if (i >= pointers.places.size()) r.Fail("pointer place", "refers to a place no pointer was");
                    else place = pointers.places[i];
                }
                e.x = std::bit_cast<float>(place.first);
                e.y = std::bit_cast<float>(place.second);
                CheckEvent(r, e, out);
                // Done after the check, so that the state moves on only with events that passed
                // it.
                if (r.ok()) pointers.After(e);
                break;
            }
            case EventKind::KeyDown:
            case EventKind::KeyUp: name(nullptr, e.name); break;
            case EventKind::Axis: {
                uint8_t how = kAxisFloat;
                const size_t ref = name(&how, e.name);
                if (!r.ok()) break;
                const std::optional<uint32_t> before = ref ? table.values[ref - 1] : std::nullopt;
                // The 0 is only a filler for a missing value; the branches that use `last` are
                // reached only when there is one.
                const float last = std::bit_cast<float>(before.value_or(0));
                if (how == kAxisFloat) {
                    e.x = r.F32("axis value");
                } else if (how > kAxisStep || !before) {
                    r.Fail("axis value", "refers to a value not yet given");
                    break;
                } else if (how == kAxisSame) {
                    e.x = last;
                } else {
                    const auto from = AxisSteps(last);
                    const int64_t step = r.Zigzag("axis value");
                    if (!r.ok()) break;
                    // Two values on the grid lie at most 33554432 steps apart, from one end of the
                    // range to the other. The step is tested before the sum, and the sum must land
                    // within the range again.
                    if (!from || step < -33554432 || step > 33554432 || std::abs(*from + step) > 16777216) {
                        r.Fail("axis value", "a step from a value off the grid or out of range");
                        break;
                    }
                    e.x = static_cast<float>(*from + step) / kAxisSteps;
                }
                // Has to match the writer exactly, including the skipped slot for a name outside
                // the table, or the next difference would start from a wrong value.
                if (ref) table.values[ref - 1] = std::bit_cast<uint32_t>(e.x);
                table.lastAxis = std::bit_cast<uint32_t>(e.x);
                break;
            }
            case EventKind::Tilt: {
                const uint8_t mode = r.U8("tilt");
                // Mode 1 repeats the last analogue value, so it is valid only after an axis event.
                if (mode > 1 || (mode == 1 && !table.lastAxis)) r.Fail("tilt", "an unknown value");
                else e.x = mode == 1 ? std::bit_cast<float>(*table.lastAxis) : r.F32("tilt");
                break;
            }
            case EventKind::Screen:
                e.x = r.F32("screen width");
                e.y = r.F32("screen height");
                break;
            case EventKind::Device: e.id = r.U8("device"); break;
            case EventKind::Focus: e.id = r.U8("focus"); break;
            case EventKind::Controls: break;
        }
        // Covers all kinds; for pointer events it repeats the check made before the state was
        // updated.
        CheckEvent(r, e, out);
        out.events.push_back(std::move(e));
    }
}

}  // namespace

// Mixes each byte in by xor and then a multiplication that wraps at 64 bits. The running value
// comes in as `h`, so data can be hashed in pieces with the same result as in one go, and no data
// leaves `h` as it was.
uint64_t Fnv(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
    return h;
}

// Layout: four magic bytes, the format byte, a varint of the inflated size, the deflated setup and
// events, and eight bytes of checksum.
std::vector<uint8_t> Replay::Encode() const {
    Writer body;
    WriteSetup(body, *this);
    WriteEvents(body, events);
    // An upper limit for the deflated size, so the buffer is large enough. compress2 then replaces
    // `packed` with the size really used, and only that much is copied.
    uLongf packed = compressBound(static_cast<uLong>(body.out.size()));
    std::vector<uint8_t> z(packed);
    if (compress2(z.data(), &packed, body.out.data(), static_cast<uLong>(body.out.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::bad_alloc();  // zlib fails only for want of memory
    Writer w;
    for (const char c : kMagic) w.U8(static_cast<uint8_t>(c));
    w.U8(kFormat);
    // The size before deflating, which lets Decode allocate the right buffer and notice a stream
    // that does not match it.
    w.Varint(body.out.size());
    w.out.insert(w.out.end(), z.begin(), z.begin() + static_cast<long>(packed));
    // The hash is worked out before Fixed appends to the same buffer, so it covers every byte
    // before the checksum and not the checksum itself.
    w.Fixed(Fnv(kFnvBasis, w.out.data(), w.out.size()), 8);
    // `out` is a member of a local object, so without the move it would be copied.
    return std::move(w.out);
}

// Returns the replay only if every check passes, otherwise nothing and the reason in `error`,
// which may be null. The cheap tests of the outer bytes come first, and the fields are read last.
std::optional<Replay> Replay::Decode(std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Replay> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (bytes.size() > kMaxBytes) return fail("larger than " + std::to_string(kMaxBytes) + " bytes");
    // At least 13 bytes: magic, format and checksum. Reading bytes[4] and subtracting 8 below
    // depend on this test.
    if (bytes.size() < sizeof kMagic + 1 + 8 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return fail("not a Parapap replay");
    const uint8_t format = bytes[4];
    if (format != kFormat && format != kFirstFormat)
        return fail("replay format " + std::to_string(format) + ", this game reads formats " +
                    std::to_string(kFirstFormat) + " to " + std::to_string(kFormat));
    const size_t end = bytes.size() - 8;
    uint64_t sum = 0;
    for (int i = 0; i < 8; ++i) sum |= static_cast<uint64_t>(bytes[end + static_cast<size_t>(i)]) << (8 * i);
    // Finds damage before the contents are interpreted. The checks while reading are still needed,
    // as a matching sum says nothing about the values.
    if (Fnv(kFnvBasis, bytes.data(), end) != sum) return fail("damaged (its checksum does not match)");

    Replay out;
    if (format == kFirstFormat) {
        // The reader gets the bytes without the checksum, so the events cannot run into it.
        Reader r(bytes.first(end));
        // Steps over the magic and the format byte, which were tested above.
        r.Fixed(5, "header");
        ReadSetup(r, out);
        ReadEventsV1(r, out);
        // Bytes that nothing has read mean the counts and the contents disagree, so they are an
        // error too.
        if (r.ok() && r.pos() != end) r.Fail("end", std::to_string(end - r.pos()) + " bytes left over");
        if (!r.ok()) return fail("damaged: " + r.error);
        return out;
    }
    // the deflated part inflates to exactly the size it states, at most kMaxBytes: a file
    // that would inflate to more is refused without inflating the rest
    Reader head(bytes.first(end));
    head.Fixed(5, "header");
    const uint64_t size = head.Bounded("inflated size", kMaxBytes);
    if (!head.ok()) return fail("damaged: " + head.error);
    std::vector<uint8_t> body(static_cast<size_t>(size));
    uLongf got = static_cast<uLongf>(body.size());
    // Passes in the deflated bytes at hand and comes back as the number consumed, which shows
    // below whether something follows the stream.
    uLong used = static_cast<uLong>(end - head.pos());
    // zlib wants somewhere to write even for nothing
    uint8_t none = 0;
    const int z = uncompress2(body.empty() ? &none : body.data(), &got, bytes.data() + head.pos(), &used);
    if (z == Z_BUF_ERROR)  // the output is full and the stream goes on
        return fail("damaged: it inflates to more than the " + std::to_string(size) + " bytes it states");
    if (z != Z_OK) return fail("damaged: its compressed data cannot be inflated");
    if (got != body.size()) return fail("damaged: it inflates to fewer bytes than it states");
    if (used != end - head.pos())
        return fail("damaged: " + std::to_string(end - head.pos() - used) + " bytes left over after its compressed data");
    // From here on the positions in error messages count within the inflated data, not within the
    // file.
    Reader r(body);
    ReadSetup(r, out);
    ReadEvents(r, out);
    if (r.ok() && r.pos() != body.size()) r.Fail("end", std::to_string(body.size() - r.pos()) + " bytes left over");
    if (!r.ok()) return fail("damaged: " + r.error);
    return out;
}

// Puts the path in front of each reason, including those from Decode. An empty file passes the
// tests here and is refused by Decode as too short.
std::optional<Replay> Replay::Load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Replay> {
        if (error) *error = "replay '" + path + "': " + why;
        return std::nullopt;
    };
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return fail("no such file");
    // Directories and devices are turned away before their size is asked for, and the size is
    // tested before a buffer of that size is made.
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

// Writes a temporary file beside the target and renames it over the target, so an earlier replay
// stays whole until the new one is complete. On failure the temporary file is removed and `error`,
// when given, says why.
bool Replay::Save(const std::string& path, std::string* error) const {
    const std::vector<uint8_t> bytes = Encode();
    const std::string tmp = path + ".tmp";
    {
        // The block closes the stream before the rename below.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Pushes the buffered bytes out so that a write error, such as a full disk, shows in the
        // test that follows.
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
        // Reuses `ec`, which is fine only because its message has been taken already; whether the
        // removal works does not change the result.
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace replay
