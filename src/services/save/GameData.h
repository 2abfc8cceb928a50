#pragma once
// The saved player record. Field order is part of both encodings (binary and text).
#include "services/save/BusUpgrade.h"
#include "services/save/GrowableList.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct GameDataResult;

struct GameData {
    // Room a new record reserves in its bus lists.
    static constexpr int32_t kBusListCapacity = 5;
    // The largest save file the game reads (a real one is under 2 KB). A list of booleans
    // takes a byte per slot of its capacity in the file, so no list of booleans that is to
    // be saved has room for more entries than this.
    static constexpr int32_t kMaxFileBytes = 16 << 20;

    bool multiPlier2X = false;
    bool removedAds = false;
    GrowableList<bool> unlocked{kBusListCapacity};
    std::optional<GrowableList<bool>> klaksonUnlocked = GrowableList<bool>{};  // absent in files before horn tunes
    std::optional<GrowableList<bool>> shdUnlocked = GrowableList<bool>{kBusListCapacity};  // absent before bodies
    GrowableList<BusUpgrade> busStats{kBusListCapacity};
    int32_t coin = 0;  // the balance plus the coin bias

    bool operator==(const GameData&) const = default;

    // The binary save encoding as the growable memory buffer holds it: the stream followed
    // by zero bytes up to the buffer's capacity.
    static std::vector<uint8_t> ToBytes(const GameData& data);
    // Decodes a record from the start of `bytes`; bytes after the end record are ignored.
    static GameDataResult FromBytes(std::span<const uint8_t> bytes);
};

// Outcome of decoding a record: the record, or a message naming what is wrong and where.
struct GameDataResult {
    std::optional<GameData> record;
    std::string error;
    explicit operator bool() const { return record.has_value(); }
};
