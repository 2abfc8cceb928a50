/*
 * Turns one vehicle's entry of a JSON file into a checked set of driving values and copies it onto
 * a car. Load reads the file and passes it to FromJson, which fills a scratch copy through the
 * field readers, checks the fields against each other and hands the copy over only when everything
 * held. A failure travels as text up to Load, which logs it and keeps the built-in values, so the
 * caller always gets a usable tuning to pass to ApplyTo.
 */
#include "scenes/VehicleTuning.h"

#include "driving/CarControl.h"
#include "host/Log.h"
#include "host/TuningFiles.h"

#include <algorithm>
#include <cmath>

namespace scenes {

namespace {
// The finite test comes before `out` is written, so a failed read leaves the field as it was and
// puts the reason in `why`.
bool Number(const nlohmann::json& j, const char* key, float& out, std::string& why) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number() || !std::isfinite(it->get<double>())) {
        why = std::string("'") + key + "' is not a number";
        return false;
    }
    out = it->get<float>();
    return true;
}
// A value such as 4.0 is refused, because the JSON library stores it as a floating-point number.
// The range test runs on the wide type, before the value is narrowed to int.
bool Integer(const nlohmann::json& j, const char* key, int& out, std::string& why) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer() || it->get<long long>() < -100000 || it->get<long long>() > 100000) {
        why = std::string("'") + key + "' is not a whole number";
        return false;
    }
    out = it->get<int>();
    return true;
}
bool Table(const nlohmann::json& j, const char* key, std::vector<float>& out, std::string& why) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_array()) {
        why = std::string("'") + key + "' is not a list of numbers";
        return false;
    }
    // The target already holds the built-in table; without the clear, the file's values would be
    // appended behind it.
    out.clear();
    for (const auto& v : *it) {
        if (!v.is_number() || !std::isfinite(v.get<double>())) {
            why = std::string("'") + key + "' holds something that is not a number";
            return false;
        }
        out.push_back(v.get<float>());
    }
    return true;
}
}  // namespace

bool VehicleTuning::FromJson(const nlohmann::json& file, const std::string& kind, VehicleTuning& out,
                             std::string* error) {
    std::string why;
    VehicleTuning t;
    const auto entry = file.is_object() ? file.find(kind) : file.end();
    if (!file.is_object() || entry == file.end() || !entry->is_object()) {
        why = "no entry for this vehicle";
    } else {
        const nlohmann::json& j = *entry;
        // The chain stops at the first field that fails, so `why` names that one and the checks
        // across fields see only values that were read.
        if (Number(j, "acceleration", t.acceleration, why) && Number(j, "brakePower", t.brakePower, why) &&
            Number(j, "driftSpeed", t.driftSpeed, why) && Integer(j, "minSpeed", t.minSpeed, why) &&
            Integer(j, "maxSpeed", t.maxSpeed, why) && Integer(j, "totalGears", t.totalGears, why) &&
            Table(j, "changeGearLimit", t.changeGearLimit, why) && Table(j, "handling", t.handling, why)) {
            // One entry per gear plus one: totalGears 4 needs 5 entries in each table. The max
            // keeps a negative count from wrapping to a huge size before it is reported below.
            const size_t gears = static_cast<size_t>(std::max(t.totalGears, 0)) + 1;
            if (t.totalGears < 0)
                why = "'totalGears' is negative";
            else if (t.minSpeed > t.maxSpeed)
                why = "'minSpeed' is above 'maxSpeed'";
            else if (t.changeGearLimit.size() < gears)
                why = "'changeGearLimit' needs " + std::to_string(gears) + " entries";
            else if (t.handling.size() < gears)
                why = "'handling' needs " + std::to_string(gears) + " entries";
        }
    }
    if (!why.empty()) {
        if (error) *error = "vehicle '" + kind + "': " + why;
        return false;
    }
    out = std::move(t);
    return true;
}

VehicleTuning VehicleTuning::Load(const std::string& kind) {
    VehicleTuning t;
    std::string error;
    // FromJson runs only when the file was read; its message then gets the path in front. `t`
    // keeps its defaults on either failure.
    if (const auto j = host::TuningFiles::Read(kFileName, &error); j && !FromJson(*j, kind, t, &error))
        error = "data file '" + host::TuningFiles::PathOf(kFileName).string() + "': " + error;
    if (!error.empty()) host::Log::Error(error + "; built-in values used");
    return t;
}

void VehicleTuning::ApplyTo(CarControl& car) const {
    car.acceleration = acceleration;
    car.brakePower = brakePower;
    car.driftSpeed = driftSpeed;
    car.minSpeed = minSpeed;
    car.maxSpeed = maxSpeed;
    car.totalGears = totalGears;
    car.changeGearLimit = changeGearLimit;
    car.handling = handling;
}

}  // namespace scenes
