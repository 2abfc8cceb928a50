/*
 * Loads, checks and serves the upgrade tables. LoadTables reads a JSON file and passes it to
 * FromJson, which fills a scratch set, runs Check on it and hands it over only when everything
 * passed, so the live tables change as a whole or not at all. Lookups then pick a table by stat
 * number and hold the level to its range. Instance is static state shared by the process: Awake
 * claims it and OnDestroy gives it up.
 */
#include "driving/BalancingLibrary.h"

#include "host/Log.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "host/TuningFiles.h"

#include <cmath>
#include <limits>

BalancingLibrary* BalancingLibrary::Instance = nullptr;
const host::StaticReset kStatics("BalancingLibrary", &BalancingLibrary::ResetStatics);

namespace {
// Whole-number stats become ints in the run; keep them well inside that range.
constexpr double kMaxWholeValue = 1e9;

std::string Table(const char* name) { return std::string("balancing table '") + name + "'"; }
}  // namespace

// Stops at the first problem: the value tables in the order of the rules, then the two cost
// tables. Three rules share elseUpgradeCost, so lengthening that table raises the length needed of
// speed, brake and handling values together.
std::string BalancingTables::Check() const {
    struct ValueRule {
        const char* name;
        const std::vector<float>* table;
        const char* costName;
        size_t costLength;
        bool whole;
    };
    const ValueRule rules[] = {
        {"strValue", &strValue, "strUpgradeCost", strUpgradeCost.size(), true},
        {"spdValue", &spdValue, "elseUpgradeCost", elseUpgradeCost.size(), true},
        {"brkValue", &brkValue, "elseUpgradeCost", elseUpgradeCost.size(), false},
        {"handlValue", &handlValue, "elseUpgradeCost", elseUpgradeCost.size(), false},
    };
    for (const ValueRule& r : rules) {
        // N costs mean levels 0 to N, so N + 1 values are needed: 5 costs require at least 6
        // values. Surplus values pass, and MaxLevel still follows the costs.
        if (r.table->size() < r.costLength + 1)
            return Table(r.name) + " has " + std::to_string(r.table->size()) + " entries; it needs at least " +
                   std::to_string(r.costLength + 1) + ", one per level from 0 to the " + std::to_string(r.costLength) +
                   " upgrades of '" + r.costName + "'";
        for (size_t i = 0; i < r.table->size(); ++i) {
            const float v = (*r.table)[i];
            // Must come before the whole-number test, because trunc of infinity equals infinity.
            if (!std::isfinite(v)) return Table(r.name) + " entry " + std::to_string(i) + " is not a finite number";
            if (r.whole && (std::trunc(v) != v || std::fabs(v) > kMaxWholeValue))
                return Table(r.name) + " entry " + std::to_string(i) + " is " + std::to_string(v) +
                       "; its entries must be whole numbers";
        }
    }
    for (auto [name, table] : {std::pair{"strUpgradeCost", &strUpgradeCost}, {"elseUpgradeCost", &elseUpgradeCost}})
        for (size_t i = 0; i < table->size(); ++i)
            if ((*table)[i] < 0)
                return Table(name) + " entry " + std::to_string(i) + " is " + std::to_string((*table)[i]) +
                       "; a cost cannot be negative";
    return {};
}

// Parses into a local set, so on failure `out` keeps its old contents; `error` is written only on
// failure.
bool BalancingTables::FromJson(const nlohmann::json& j, BalancingTables& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!j.is_object()) return fail("balancing tables: not a JSON object");
    BalancingTables t;
    for (auto [name, table] : {std::pair{"strValue", &t.strValue}, {"spdValue", &t.spdValue},
                               {"brkValue", &t.brkValue}, {"handlValue", &t.handlValue}}) {
        if (!j.contains(name) || !j[name].is_array()) return fail(Table(name) + " is missing or not an array");
        for (const auto& v : j[name]) {
            if (!v.is_number()) return fail(Table(name) + " holds an entry that is not a number");
            const double d = v.get<double>();
            // Compared as a double before the cast, since narrowing a value beyond float's range,
            // such as 1e39, is undefined.
            if (std::fabs(d) > std::numeric_limits<float>::max()) return fail(Table(name) + " holds a number too large");
            table->push_back(static_cast<float>(d));
        }
    }
    for (auto [name, table] : {std::pair{"strUpgradeCost", &t.strUpgradeCost}, {"elseUpgradeCost", &t.elseUpgradeCost}}) {
        if (!j.contains(name) || !j[name].is_array()) return fail(Table(name) + " is missing or not an array");
        for (const auto& v : j[name]) {
            // Unsigned and signed integers are each compared in their own type; a huge unsigned
            // value read as signed could wrap round to a small one. A cost written as 5.0 is a
            // JSON float and is refused. Negative costs pass here and are refused by Check.
            const bool whole = v.is_number_integer() && (v.is_number_unsigned()
                                                             ? v.get<unsigned long long>() <= std::numeric_limits<int>::max()
                                                             : v.get<long long>() >= std::numeric_limits<int>::min() &&
                                                                   v.get<long long>() <= std::numeric_limits<int>::max());
            if (!whole) return fail(Table(name) + " holds a cost that is not a whole number of coins");
            table->push_back(static_cast<int>(v.get<long long>()));
        }
    }
    if (std::string why = t.Check(); !why.empty()) return fail(why);
    out = std::move(t);
    return true;
}

void BalancingLibrary::Awake() { host::KeepSingleInstance(Instance, this); }

void BalancingLibrary::OnDestroy() {
    // Only the registered instance clears the pointer, so destroying a duplicate leaves the live
    // one reachable.
    if (Instance == this) Instance = nullptr;
}

bool BalancingLibrary::LoadTables(const std::filesystem::path& file, std::string* error) {
    std::string why;
    BalancingTables loaded;
    const auto j = host::TuningFiles::ReadPath(file, &why);
    // `why` collects the message of either step, and an empty one counts as success below.
    if (j && !BalancingTables::FromJson(*j, loaded, &why)) why = "data file '" + file.string() + "': " + why;
    if (!why.empty()) {
        host::Log::Error(why);
        if (error) *error = why;
        return false;
    }
    // Assigns the tables base alone, leaving the component part untouched. References from
    // ValueTable or CostTable stay bound and see the new contents, but iterators and element
    // pointers taken earlier do not carry over.
    static_cast<BalancingTables&>(*this) = std::move(loaded);
    return true;
}

const std::vector<float>& BalancingLibrary::ValueTable(int stat) const {
    switch (stat) {
        case kStr:
            return strValue;
        case kSpd:
            return spdValue;
        case kHnd:
            return handlValue;
        // Brake and any number outside the enum end here, so a valid reference is returned for
        // every input.
        default:
            return brkValue;
    }
}

float BalancingLibrary::ValueAt(int stat, int level) const {
    const std::vector<float>& table = ValueTable(stat);
    if (table.empty()) return 0.0f;
    // Negative levels are raised first, as the cast to size_t would turn them into huge numbers
    // and select the last entry. With 6 entries, level -2 reads entry 0 and level 9 reads entry 5.
    if (level < 0) level = 0;
    if (static_cast<size_t>(level) >= table.size()) level = static_cast<int>(table.size()) - 1;
    return table[static_cast<size_t>(level)];
}
