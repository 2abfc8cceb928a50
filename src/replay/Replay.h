#pragma once
// A replay: what a run needs to be played again frame for frame (the game's version and
// data, the chosen mode, stage, bus, body and tune, the settings that change play, the
// player's record, the seed and the clock of the run's first frame) and the input of
// every frame as it changed: pointer presses, drags and releases, keys, the wheel axis,
// the tilt, the screen size, the device last used and the window's focus. Also what the run scored, as the
// recording game saw it (a player or a service checks it by playing the replay).
//
// The file (all numbers little-endian; "varint" is LEB128, "zigzag" a signed varint):
//   "PPRP", u8 format (kFormat), varint n, zlib stream that inflates to exactly n bytes:
//     str game version, u64 data digest
//     u8 mode, u8 stage, varint bus, u8 body, varint tune, u8 control method, u8 steering side
//     u64 seed; f64 time, f64 fixed time, f64 physics remainder, f32 frame delta, varint frame
//     zigzag local clock (ms since 1970), u8 flags (1: advert cards close themselves)
//     varint n, n x (str key, u8 kind 0 int | 1 float | 2 text, zigzag | f32 | str): settings
//     str player record (its JSON text form; empty: none, a first start)
//     zigzag total score, zigzag coins, f32 seconds played, u8 game over: the result
//     varint frames, varint n, n x event (see Replay.cpp: each refers back to the events
//       before it, a press of a control held before is a byte or two)
//   u64 FNV-1a of every byte before it
// str is a varint length and that many bytes. A file is at most kMaxBytes and inflates to
// at most kMaxBytes. Format 1 (the same fields, not deflated, events of their own form) is
// still read, so the runs kept before stay watchable.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace replay {

// The 64-bit FNV-1a of `n` bytes, continuing from `h` (the file's checksum, the data digest).
constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;
uint64_t Fnv(uint64_t h, const void* data, size_t n);

enum class EventKind : uint8_t {
    PointerDown = 0,  // id, x, y (screen pixels, origin bottom-left)
    PointerMove = 1,
    PointerUp = 2,
    KeyDown = 3,  // key name
    KeyUp = 4,
    Axis = 5,     // control name, value
    Tilt = 6,     // x of the accelerometer
    Screen = 7,   // width, height
    Device = 8,   // host::InputDevice as a number
    Focus = 9,    // 1 gained, 0 lost
    Controls = 10,  // the run's control set made ready before its first frame (a press by name)
};

struct Event {
    int64_t frame = 0;  // 1: the run's first frame
    bool beforeStep = false;
    EventKind kind = EventKind::PointerDown;
    int id = 0;
    float x = 0.0f, y = 0.0f;
    std::string name;
    bool operator==(const Event&) const = default;
};

struct Setting {
    enum Kind : uint8_t { Int = 0, Float = 1, Text = 2 };
    std::string key;
    Kind kind = Int;
    int64_t i = 0;
    float f = 0.0f;
    std::string text;
    bool operator==(const Setting&) const = default;
};

struct Replay {
    static constexpr uint8_t kFormat = 2;
    static constexpr uint8_t kFirstFormat = 1;  // the oldest format still read
    static constexpr size_t kMaxBytes = size_t{1} << 20;  // the file, and what it inflates to
    static constexpr size_t kMaxEvents = 200000;
    static constexpr size_t kMaxText = 256;          // a key, a control, the version
    static constexpr size_t kMaxRecord = 64 << 10;   // the player record's text
    static constexpr size_t kMaxSettings = 64;
    static constexpr int64_t kMaxFrames = int64_t{60} * 60 * 60 * 4;  // four hours

    std::string version;
    uint64_t dataDigest = 0;
    int mode = 0, stage = 0, bus = 0, body = 0, tune = 0, steer = 0, steerPos = 0;
    uint64_t seed = 1;
    double time = 0.0, fixedTime = 0.0, accumulator = 0.0;
    float frameDelta = 0.0f;
    int64_t frameCount = 0;
    int64_t clockMs = 0;
    bool selfClosingAdverts = false;
    std::vector<Setting> settings;
    std::string record;  // the player record as JSON; empty: none yet
    // what the recording game saw at the end
    int64_t totalScore = 0;
    int64_t coins = 0;
    float seconds = 0.0f;
    bool gameOver = false;
    int64_t frames = 0;  // frames of the run
    std::vector<Event> events;

    bool operator==(const Replay&) const = default;

    std::vector<uint8_t> Encode() const;
    // The replay in `bytes`, or nothing with `error` saying what is wrong and where.
    static std::optional<Replay> Decode(std::span<const uint8_t> bytes, std::string* error);
    // Reads a replay file: a missing, oversized, non-regular or damaged file is refused
    // with a message naming it.
    static std::optional<Replay> Load(const std::string& path, std::string* error);
    // Writes the file whole (a temporary file renamed over it). False with `error`.
    bool Save(const std::string& path, std::string* error) const;
};

}  // namespace replay
