/*
 * Holds the built-in traffic values and reads data/traffic.json over them. FromJson goes through
 * the file section by section, and a section that is absent leaves its values alone. A bad value
 * is noted through Fail and reading goes on, so later sections still get their turn and the result
 * is false at the end. Values that only make sense together, such as the spawn times, the lanes
 * and the vehicle list, are checked before they replace the old ones.
 */
#include "scenes/TrafficTuning.h"

#include "host/Physics.h"
#include "host/TuningFiles.h"
#include "world/AIController.h"
#include "world/AIManager.h"
#include "scenes/TuningFields.h"

namespace scenes {

namespace {

// Missing, not a text and empty all count as no name, and `out` is then left as it was.
bool ReadName(const nlohmann::json& o, const char* key, std::string& out) {
    if (!o.contains(key) || !o[key].is_string() || o[key].get<std::string>().empty()) return false;
    out = o[key].get<std::string>();
    return true;
}

// Reads one list entry into a fresh Vehicle. Name, mesh and kind are required; the rest is
// optional and keeps the struct's defaults, so an entry without a size gets 3.9 by 2.7 by 9.0.
// `why` is worded to follow the "vehicle 3 " that the caller puts in front.
bool ReadVehicle(const nlohmann::json& o, TrafficTuning::Vehicle& v, std::string& why) {
    if (!o.is_object()) {
        why = "is not an object";
        return false;
    }
    if (!ReadName(o, "name", v.name) || !ReadName(o, "mesh", v.mesh) || !ReadName(o, "vehicle", v.kind)) {
        why = "needs a name, a mesh and a vehicle kind";
        return false;
    }
    bool ok = true;
    std::string error;
    ReadVec3(o, "size", v.size, ok, &error);
    ReadBool(o, "bus", v.bus, ok, &error);
    ReadBool(o, "canChangeLane", v.canChangeLane, ok, &error);
    if (o.contains("paint") && !ParseColour(o["paint"], v.paint)) Fail(&error, ok, "paint is not a #rrggbb colour");
    if (!ok) why = error;
    return ok;
}

TrafficTuning::Vehicle V(const char* name, const char* mesh, const char* kind, glm::vec3 size, glm::vec4 paint,
                         bool bus, bool lanes) {
    TrafficTuning::Vehicle v;
    v.name = name;
    v.mesh = mesh;
    v.kind = kind;
    v.size = size;
    v.paint = paint;
    v.bus = bus;
    v.canChangeLane = lanes;
    return v;
}

}  // namespace

// The order of the list carries meaning: ordinary vehicles first, then the group of five, then the
// tanker as the last entry. Add an ordinary vehicle at the front part, not at the end, or the
// groups shift.
TrafficTuning::TrafficTuning() {
    const glm::vec4 white(1.0f);
    vehicles = {
        // ordinary vehicles
        V("Sedan", "Car_Sedan", "traffic_car", {3.9f, 2.7f, 9.0f}, {0.78f, 0.16f, 0.16f, 1}, false, true),
        V("Hatchback", "Car_Hatchback", "traffic_car", {3.7f, 2.8f, 7.6f}, {0.08f, 0.4f, 0.75f, 1}, false, true),
        V("SUV", "Car_SUV", "traffic_car", {4.1f, 3.4f, 9.2f}, {0.2f, 0.2f, 0.22f, 1}, false, true),
        V("Taxi", "Car_Sedan", "traffic_car", {3.9f, 2.7f, 9.0f}, {0.98f, 0.66f, 0.15f, 1}, false, true),
        V("Wagon", "Car_Hatchback", "traffic_car", {3.7f, 2.8f, 7.6f}, {0.18f, 0.49f, 0.2f, 1}, false, true),
        // the group of five (the tutorial's second vehicle is its last, an ordinary car)
        V("Bus", "Bus_DEF", "traffic_bus", {5.2f, 6.6f, 22.0f}, white, true, false),
        V("Bus Malam", "Bus_DEF", "traffic_bus", {5.2f, 6.6f, 22.0f}, white, true, true),
        V("Truck", "Truck_Box", "traffic_bus", {4.6f, 6.2f, 14.8f}, {0.1f, 0.45f, 0.3f, 1}, false, false),
        V("Pickup", "Car_Pickup", "traffic_car", {4.0f, 3.2f, 10.0f}, {0.85f, 0.85f, 0.82f, 1}, false, true),
        V("MiniVan", "Car_MiniVan", "traffic_car", {3.8f, 3.5f, 8.0f}, {0.55f, 0.58f, 0.62f, 1}, false, true),
        // the last one: the fuel tanker
        V("Truk Pertamina", "Tanker", "traffic_bus", {4.8f, 5.6f, 16.6f}, white, false, false),
    };
}

// `out` comes in holding the defaults and is changed in place, also when the result is false. Only
// a file that is no object at all ends the read early.
bool TrafficTuning::FromJson(const nlohmann::json& f, TrafficTuning& out, std::string* error) {
    bool ok = true;
    if (!f.is_object()) {
        Fail(error, ok, "not a JSON object");
        return false;
    }
    if (f.contains("spawner")) {
        const auto& s = f["spawner"];
        // Read into copies, because the two limits are valid only as a pair. A file with just
        // minCD 0.2 meets the default maxCD of 0.12, fails the test, and both old values stay.
        float lo = out.minCD, hi = out.maxCD;
        ReadFloat(s, "minCD", lo, ok, error, true);
        ReadFloat(s, "maxCD", hi, ok, error, true);
        if (lo <= hi) {
            out.minCD = lo;
            out.maxCD = hi;
        } else {
            Fail(error, ok, "minCD is above maxCD");
        }
        ReadFloat(s, "spawnAhead", out.spawnAhead, ok, error, true);
        ReadFloat(s, "removeAhead", out.removeAhead, ok, error, true);
        // A vehicle must not count as too far ahead at the moment it spawns, so the removal
        // distance has to be the larger one. A spawnAhead of 800 with the default 700 is a fault
        // and gives max(1600, 700) = 1600; 300 with 200 gives 700.
        if (out.removeAhead <= out.spawnAhead) {
            Fail(error, ok, "removeAhead is not beyond spawnAhead");
            out.removeAhead = std::max(out.spawnAhead * 2.0f, TrafficTuning().removeAhead);
        }
        if (s.is_object() && s.contains("xSpawnPosition")) {
            const auto& v = s["xSpawnPosition"];
            std::vector<float> lanes;
            if (v.is_array())
                for (const auto& e : v)
                    if (Finite(e)) lanes.push_back(e.get<float>());
            // Unusable entries were dropped while copying, so comparing both sizes catches a list
            // such as four numbers and a text. The comparison is strict: two equal lane centres
            // are refused as well.
            bool ascending = lanes.size() == AIController::kLaneCount && v.size() == lanes.size();
            for (size_t i = 1; ascending && i < lanes.size(); ++i) ascending = lanes[i - 1] < lanes[i];
            if (ascending)
                out.xSpawnPosition = lanes;
            else
                Fail(error, ok, "xSpawnPosition is not four lane centres in ascending order");
        }
    }
    if (f.contains("rays")) {
        const auto& r = f["rays"];
        ReadFloat(r, "height", out.rayHeight, ok, error, true);
        ReadFloat(r, "frontGap", out.frontRayGap, ok, error, true);
        ReadFloat(r, "rearInset", out.rearRayInset, ok, error, true);
    }
    if (f.contains("vehicles")) {
        const auto& list = f["vehicles"];
        std::vector<Vehicle> read;
        std::string why;
        if (!list.is_array()) {
            why = "vehicles is not a list";
        } else {
            // Stops at the first bad entry, since `why` is then no longer empty. The list is taken
            // whole or not at all: one bad vehicle, or too few of them, leaves the previous list
            // in place, because positions in a partly read list would no longer match the groups.
            for (size_t i = 0; i < list.size() && why.empty(); ++i) {
                Vehicle v;
                if (!ReadVehicle(list[i], v, why)) why = "vehicle " + std::to_string(i) + " " + why;
                read.push_back(std::move(v));
            }
            if (why.empty() && read.size() < static_cast<size_t>(AIManager::kMinTemplates))
                why = "vehicles needs at least " + std::to_string(AIManager::kMinTemplates) + " entries";
        }
        if (why.empty())
            out.vehicles = std::move(read);
        else
            Fail(error, ok, why + "; the built-in vehicles are used");
    }
    if (f.contains("guards")) {
        const auto& g = f["guards"];
        if (g.is_object() && g.contains("layer")) {
            const auto& l = g["layer"];
            // The range is tested in 64 bits before the value is narrowed to int. Otherwise
            // 4294967305 could wrap round to 9 and pass as a layer.
            if (l.is_number_integer() && l.get<long long>() >= 0 && l.get<long long>() < host::kLayerCount)
                out.obstacleLayer = l.get<int>();
            else
                Fail(error, ok, "guards layer is not a layer from 0 to 31");
        }
        ReadFloat(g, "x", out.guardX, ok, error, true);
        ReadVec3(g, "size", out.guardSize, ok, error);
        // Unlike the other guard values this one may be zero or negative, as it is a position and
        // not a size.
        ReadFloat(g, "offsetZ", out.guardOffsetZ, ok, error, false);
    }
    if (f.contains("zones")) {
        ReadVec3(f["zones"], "salip", out.salipSize, ok, error);
        ReadVec3(f["zones"], "takeOver", out.takeOverSize, ok, error);
    }
    if (f.contains("label")) {
        const auto& l = f["label"];
        float size = static_cast<float>(out.labelFontSize);
        ReadFloat(l, "fontSize", size, ok, error, true);
        // Read as a number with decimals and cut to a whole size: 48.9 becomes 48. Without the key
        // the old size passes through unchanged.
        out.labelFontSize = static_cast<int>(size);
        if (l.is_object() && l.contains("color") && !ParseColour(l["color"], out.labelColor))
            Fail(error, ok, "label color is not a #rrggbb colour");
    }
    return ok;
}

// LoadTuning is a template shared by tuning types; it relies on this struct's default constructor
// and its FromJson.
TrafficTuning TrafficTuning::Load(const std::filesystem::path& file) { return host::LoadTuning<TrafficTuning>(file); }

TrafficTuning TrafficTuning::Load() { return Load(host::TuningFiles::PathOf(kFileName)); }

}  // namespace scenes
