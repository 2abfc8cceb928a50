/*
 * Runs each data file through its own reader before play and stops at the first that fails.
 * CheckDataFiles walks a table of file names and check functions. Most rows share the CheckWith
 * template; vehicles and sounds have checks of their own, as one depends on the traffic file and
 * the other collects a list of errors.
 */
#include "scenes/DataFileCheck.h"

#include "driving/BalancingLibrary.h"
#include "host/AudioSoundSet.h"
#include "host/TuningFiles.h"
#include "scenes/MenuScene.h"
#include "scenes/TrafficBuilder.h"
#include "scenes/VehicleTuning.h"
#include "scenes/WorldBuilder.h"
#include "services/save/GarageCounts.h"

#include <set>
#include <vector>

namespace scenes {

namespace {

// A file's own reader, run on its JSON object; true when it found nothing wrong.
template <class T>
bool CheckWith(const nlohmann::json& j, std::string& why) {
    T t;
    return T::FromJson(j, t, &why);
}

// The bus and every kind the traffic file names need an entry.
bool CheckVehicles(const nlohmann::json& j, std::string& why) {
    // A set, so a kind named by several traffic entries is checked once. If the traffic file
    // cannot be read only the bus is checked here, but its own row stands earlier in the table and
    // has by then stopped the run.
    std::set<std::string> kinds{"bus"};
    if (const auto traffic = host::TuningFiles::Read(TrafficTuning::kFileName)) {
        TrafficTuning t;
        TrafficTuning::FromJson(*traffic, t);
        for (const auto& v : t.vehicles) kinds.insert(v.kind);
    }
    VehicleTuning v;
    for (const std::string& kind : kinds)
        if (!VehicleTuning::FromJson(j, kind, v, &why)) return false;
    return true;
}

bool CheckSounds(const nlohmann::json& j, std::string& why) {
    std::vector<std::string> errors;
    const host::SoundSet set = host::SoundSet::FromJson(j, &errors);
    // A file that parses without errors but holds no items fails too.
    if (errors.empty() && !set.items().empty()) return true;
    why = errors.empty() ? "no sound items" : errors.front();
    return false;
}

}  // namespace

bool CheckDataFiles(std::string* error) {
    static const DataFileRule files[] = {
        {RoadTuning::kFileName, CheckWith<RoadTuning>},
        {TrafficTuning::kFileName, CheckWith<TrafficTuning>},
        {VehicleTuning::kFileName, CheckVehicles},
        {BalancingLibrary::kFileName, CheckWith<BalancingTables>},
        {GarageCounts::kFileName, CheckWith<GarageCounts>},
        {host::SoundSet::kFileName, CheckSounds},
        {GiftTuning::kFileName, CheckWith<GiftTuning>},
    };
    for (const DataFileRule& f : files) {
        // Read gets error itself, so a file it cannot read is reported by Read; the text below is
        // for contents that were read and refused.
        const auto j = host::TuningFiles::Read(f.name, error);
        if (!j) return false;
        std::string why;
        if (!f.check(*j, why)) {
            if (error) *error = "data file '" + host::TuningFiles::PathOf(f.name).string() + "': " + why;
            return false;
        }
    }
    return true;
}

}  // namespace scenes
