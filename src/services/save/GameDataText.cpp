/*
 * Converts the player record to and from JSON in two forms. The plain form holds the field values;
 * the description wraps it as "record" and adds "lists", the capacity and version of each list,
 * which the plain form leaves out. Both text readers parse first and pass the value on, and
 * FromDescription builds on FromJsonValue before it restores the list states. Bad input comes back
 * as a message in the result, without a record.
 */
#include "services/save/GameDataText.h"

#include <cstdint>
#include <limits>

using nlohmann::ordered_json;

namespace {

// FromDescription picks these by index, so the order matters; the names must equal the keys that
// Describe writes.
constexpr const char* kListNames[] = {"unlocked", "klaksonUnlocked", "shdUnlocked", "busStats"};

ordered_json BoolArray(const GrowableList<bool>& list) {
    ordered_json a = ordered_json::array();
    for (bool b : list.items()) a.push_back(b);
    return a;
}

GameDataResult Error(std::string message) { return {std::nullopt, "save text: " + std::move(message)}; }

// The JSON library stores parsed non-negative integers as unsigned and negative ones as signed,
// and is_number_integer is true for both, so each kind gets its own range check. -2147483648
// passes and 2147483648 does not; 5.0 is a floating-point number and is refused. `out` changes
// only on success.
bool Int32Of(const ordered_json& v, int32_t& out) {
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        const int64_t n = v.get<int64_t>();
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return false;
        out = static_cast<int32_t>(n);
        return true;
    }
    if (v.is_number_unsigned()) {
        const uint64_t n = v.get<uint64_t>();
        if (n > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
        out = static_cast<int32_t>(n);
        return true;
    }
    return false;
}

// Appends to `list`, so it expects an empty one. Entries before a bad one have been added already
// when it fails, and the callers then discard the whole record. Null is handled by the callers;
// here it counts as not an array.
bool FillBools(const ordered_json& v, const char* key, GrowableList<bool>& list, std::string& error) {
    if (!v.is_array()) {
        error = std::string("'") + key + "' is not an array";
        return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_boolean()) {
            error = std::string("entry ") + std::to_string(i) + " of '" + key + "' is not true or false";
            return false;
        }
        list.Add(v[i].get<bool>());
    }
    return true;
}

// Has three outcomes: false with `error` set for a bad entry; true with `given` false when the
// list has no entry, so the caller leaves it as it is; true with `given` true when capacity and
// version are usable.
bool ListState(const ordered_json& lists, const char* key, int32_t count, int32_t maxCapacity, int32_t& capacity,
               int32_t& version, bool& given, std::string& error) {
    // The caller reuses one flag for all lists, so it is cleared first; a true left from the
    // previous list would apply that list's state to this one.
    given = false;
    if (!lists.is_object() || !lists.contains(key)) return true;
    const ordered_json& e = lists[key];
    // The contains tests must come first: on a const JSON object, operator[] with a missing key is
    // undefined behaviour.
    if (!e.is_object() || !e.contains("capacity") || !e.contains("version") || !Int32Of(e["capacity"], capacity) ||
        !Int32Of(e["version"], version)) {
        error = std::string("lists entry '") + key + "' needs a whole-number capacity and version";
        return false;
    }
    // Three entries with capacity 2 are refused. As a count is not negative, this also rejects
    // negative capacities.
    if (capacity < count) {
        error = std::string("lists entry '") + key + "' has capacity " + std::to_string(capacity) + " for " +
                std::to_string(count) + " entries";
        return false;
    }
    if (capacity > maxCapacity) {
        error = std::string("lists entry '") + key + "' has capacity " + std::to_string(capacity) +
                "; a save file has room for at most " + std::to_string(maxCapacity);
        return false;
    }
    given = true;
    return true;
}

}  // namespace

// ordered_json keeps the order of insertion, so the keys come out in the record's field order. An
// absent optional list gets no key at all, which FromJsonValue reads back as absent, whereas an
// empty list is written as [] and stays present.
ordered_json GameDataText::ToJsonValue(const GameData& data) {
    ordered_json j = ordered_json::object();
    j["multiPlier2X"] = data.multiPlier2X;
    j["removedAds"] = data.removedAds;
    j["unlocked"] = BoolArray(data.unlocked);
    if (data.klaksonUnlocked) j["klaksonUnlocked"] = BoolArray(*data.klaksonUnlocked);
    if (data.shdUnlocked) j["shdUnlocked"] = BoolArray(*data.shdUnlocked);
    ordered_json stats = ordered_json::array();
    for (const BusUpgrade& b : data.busStats.items()) {
        ordered_json e = ordered_json::object();
        e["str"] = b.str;
        e["spd"] = b.spd;
        e["hnd"] = b.hnd;
        e["brk"] = b.brk;
        stats.push_back(std::move(e));
    }
    j["busStats"] = std::move(stats);
    j["coin"] = data.coin;
    return j;
}

std::string GameDataText::ToJson(const GameData& data) { return ToJsonValue(data).dump(); }

GameDataResult GameDataText::FromJson(std::string_view text) {
    // The last argument turns exceptions off: broken text gives a discarded value, which is tested
    // next.
    const ordered_json j = ordered_json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return Error("not valid JSON");
    return FromJsonValue(j);
}

// Starts from a default record and overwrites what the text holds, so a missing coin stays 0 and a
// missing flag stays false. Unknown keys are ignored. The first wrong type or range ends the
// reading, and the half-filled record is not returned.
GameDataResult GameDataText::FromJsonValue(const ordered_json& j) {
    if (!j.is_object()) return Error("not a JSON object");
    GameData data;
    std::string error;
    for (const char* key : {"multiPlier2X", "removedAds"}) {
        if (!j.contains(key)) continue;
        if (!j[key].is_boolean()) return Error(std::string("'") + key + "' is not true or false");
        (std::string_view(key) == "multiPlier2X" ? data.multiPlier2X : data.removedAds) = j[key].get<bool>();
    }
    if (j.contains("coin") && !Int32Of(j["coin"], data.coin)) return Error("'coin' is not a whole number in the int32 range");

    // A missing or null list leaves the default empty one; only a value of another type is an
    // error.
    if (j.contains("unlocked") && !j["unlocked"].is_null() && !FillBools(j["unlocked"], "unlocked", data.unlocked, error))
        return Error(error);
    for (const char* key : {"klaksonUnlocked", "shdUnlocked"}) {
        std::optional<GrowableList<bool>>& list =
            std::string_view(key) == "klaksonUnlocked" ? data.klaksonUnlocked : data.shdUnlocked;
        if (!j.contains(key) || j[key].is_null()) {
            // A default record has both optional lists present, so absence must be set explicitly;
            // otherwise an old record without the key would come back with an empty list.
            list.reset();
            continue;
        }
        // The dereference is valid because `data` is freshly constructed with both lists present,
        // and each is visited once.
        if (!FillBools(j[key], key, *list, error)) return Error(error);
    }
    if (j.contains("busStats") && !j["busStats"].is_null()) {
        const ordered_json& stats = j["busStats"];
        if (!stats.is_array()) return Error("'busStats' is not an array");
        for (size_t i = 0; i < stats.size(); ++i) {
            const ordered_json& e = stats[i];
            if (!e.is_object()) return Error("entry " + std::to_string(i) + " of 'busStats' is not an object");
            BusUpgrade b;
            // Pairs each key with the field it fills. A missing key keeps level 0, so {"spd": 2}
            // gives a bus with spd 2 and the other levels 0.
            for (auto [key, field] : {std::pair{"str", &b.str}, {"spd", &b.spd}, {"hnd", &b.hnd}, {"brk", &b.brk}}) {
                if (e.contains(key) && !Int32Of(e[key], *field))
                    return Error(std::string("'") + key + "' of busStats entry " + std::to_string(i) +
                                 " is not a whole number in the int32 range");
            }
            data.busStats.Add(b);
        }
    }
    return {std::move(data), {}};
}

// Writes the list states beside the record, so that FromDescription can rebuild lists with the
// same capacity and version, not just the same entries. An absent optional list has no entry under
// "lists" either.
ordered_json GameDataText::Describe(const GameData& data) {
    ordered_json lists = ordered_json::object();
    auto state = [&](const char* key, int32_t capacity, int32_t version) {
        ordered_json e = ordered_json::object();
        e["capacity"] = capacity;
        e["version"] = version;
        lists[key] = std::move(e);
    };
    state("unlocked", data.unlocked.Capacity(), data.unlocked.Version());
    if (data.klaksonUnlocked) state("klaksonUnlocked", data.klaksonUnlocked->Capacity(), data.klaksonUnlocked->Version());
    if (data.shdUnlocked) state("shdUnlocked", data.shdUnlocked->Capacity(), data.shdUnlocked->Version());
    state("busStats", data.busStats.Capacity(), data.busStats.Version());
    ordered_json d = ordered_json::object();
    d["record"] = ToJsonValue(data);
    d["lists"] = std::move(lists);
    return d;
}

GameDataResult GameDataText::FromDescription(const ordered_json& d) {
    if (!d.is_object() || !d.contains("record")) return Error("a description needs a \"record\"");
    GameDataResult r = FromJsonValue(d["record"]);
    // Passed on unchanged, since its message already carries the "save text: " prefix that Error
    // would add again.
    if (!r) return r;
    // A reference into `r`, so the list states restored below are part of the record returned at
    // the end.
    GameData& data = *r.record;
    // Without "lists" an empty object stands in, no list finds an entry, and the record stays as
    // FromJsonValue built it.
    const ordered_json lists = d.contains("lists") ? d["lists"] : ordered_json::object();
    if (!lists.is_object()) return Error("\"lists\" is not an object");
    std::string error;
    int32_t capacity = 0, version = 0;
    bool given = false;
    // Rebuilds a list from its own entries with the stored numbers: two entries with capacity 5
    // and version 7 give a list of two that has room for five. The limit is 16 << 20 = 16777216
    // slots, and one more is refused.
    auto restoreBools = [&](const char* key, GrowableList<bool>& list) {
        if (!ListState(lists, key, list.Count(), GameData::kMaxFileBytes, capacity, version, given, error))
            return false;
        if (given) list = GrowableList<bool>::Restore(list.items(), capacity, version);
        return true;
    };
    if (!restoreBools(kListNames[0], data.unlocked)) return Error(error);
    // The presence test guards the dereference; a "lists" entry for a list that the record lacks
    // is therefore ignored, not reported.
    if (data.klaksonUnlocked && !restoreBools(kListNames[1], *data.klaksonUnlocked)) return Error(error);
    if (data.shdUnlocked && !restoreBools(kListNames[2], *data.shdUnlocked)) return Error(error);
    // (empty slots of the bus list are one run of nulls in the file, whatever their number)
    if (!ListState(lists, kListNames[3], data.busStats.Count(), GrowableList<BusUpgrade>::kMaxCapacity, capacity,
                   version, given, error))
        return Error(error);
    if (given) data.busStats = GrowableList<BusUpgrade>::Restore(data.busStats.items(), capacity, version);
    return r;
}

GameDataResult GameDataText::FromDescriptionText(std::string_view text) {
    const ordered_json j = ordered_json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return Error("not valid JSON");
    return FromDescription(j);
}
