#pragma once
// The upgrade balance every bus shares: per stat, its value at each level and the coin
// cost of each step up. One instance lives for the whole process.
#include "host/Object.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

// The six tables, in the order the component lists them.
struct BalancingTables {
    std::vector<float> strValue;       // fuel tank (health) by strength level; whole numbers
    std::vector<float> spdValue;       // top speed by speed level; whole numbers
    std::vector<float> brkValue;       // brake power by brake level
    std::vector<float> handlValue;     // steering rate by handling level
    std::vector<int> strUpgradeCost;   // coins to raise strength from level L to L + 1
    std::vector<int> elseUpgradeCost;  // the same for speed, handling and brake (one shared table)

    // Empty when the tables can serve every level from 0 to the maximum, otherwise a
    // message naming the first table that cannot.
    std::string Check() const;
    // The tables of a JSON object with those six keys, checked; false and `error` (naming
    // the table) when they are missing, malformed or fail the check.
    static bool FromJson(const nlohmann::json& j, BalancingTables& out, std::string* error = nullptr);
};

class BalancingLibrary : public host::Behaviour<BalancingLibrary>, public BalancingTables {
public:
    // Stat numbering shared by the garage, the upgrade widget and the run.
    enum Stat { kStr = 0, kSpd = 1, kHnd = 2, kBrk = 3 };
    static constexpr const char* kFileName = "balancing.json";

    static BalancingLibrary* Instance;
    static void ResetStatics() { Instance = nullptr; }

    void Awake() override;
    void OnDestroy() override;

    // Reads and checks the tables of `file` (data/balancing.json). On failure the tables
    // stay as they were, an error line is logged and `error` names the file and the table.
    bool LoadTables(const std::filesystem::path& file, std::string* error = nullptr);

    // By stat number (0 to 3): the cost table, the value table, the maximum level.
    const std::vector<int>& CostTable(int stat) const { return stat == kStr ? strUpgradeCost : elseUpgradeCost; }
    const std::vector<float>& ValueTable(int stat) const;
    int MaxLevel(int stat) const { return static_cast<int>(CostTable(stat).size()); }
    bool IsMaxLevel(int stat, int level) const { return level >= MaxLevel(stat); }
    // The value at `level`, held to the levels the table has (a save edited by hand can
    // carry any number).
    float ValueAt(int stat, int level) const;
};
