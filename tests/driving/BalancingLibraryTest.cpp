// The balancing tables: the shipped data, the checks that keep a broken table from
// reaching a run, and the one-instance rule.
#include "host/Log.h"
#include "driving/BalancingLibrary.h"
#include "host/Runtime.h"
#include "host/TuningFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using host::Log;
using nlohmann::json;

namespace {

// The smallest set whose tables agree: two costs mean levels 0 to 2, so each value table needs
// three entries. It is returned by value, so a test can break its own copy.
json ValidTables() {
    return json::parse(R"({"strValue":[3,4,5],"spdValue":[80,90,100],"brkValue":[1.5,2,2.5],"handlValue":[2,2.5,3],
                           "strUpgradeCost":[100,200],"elseUpgradeCost":[50,150]})");
}

}  // namespace

TEST(BalancingTables, TheShippedTablesHoldAndPlayWell) {
    host::Runtime rt;
    Log::SetEcho(false);
    BalancingLibrary* lib = host::NewObject("Balancing")->AddComponent<BalancingLibrary>();
    std::string error;
    ASSERT_TRUE(lib->LoadTables(host::TuningFiles::PathOf(BalancingLibrary::kFileName), &error)) << error;
    EXPECT_EQ(lib->Check(), "");
    // Levels count from 0 and each cost buys one step, so the number of shared costs is also the
    // highest level.
    EXPECT_EQ(lib->MaxLevel(BalancingLibrary::kSpd), static_cast<int>(lib->elseUpgradeCost.size()));
    // A run of a minute or two pays some 50 to 150 coins (distance, time at speed, horn
    // tunes at 8 coins, overtakes), about 100 on average. The cheapest first upgrade takes
    // a few runs, a fully upgraded bus many.
    constexpr int kCoinsPerRun = 100;
    // Costs must rise along each table, as checked at the end of this test, so the two front
    // entries are the only candidates for the cheapest upgrade.
    const int first = std::min(lib->strUpgradeCost.front(), lib->elseUpgradeCost.front());
    EXPECT_GE(first, 2 * kCoinsPerRun);
    EXPECT_LE(first, 5 * kCoinsPerRun);
    // Speed, brakes and handling share one cost table but are bought separately, so its sum counts
    // three times. With the small tables above this would be 300 + 3 * 200 = 900 coins.
    const int full = std::accumulate(lib->strUpgradeCost.begin(), lib->strUpgradeCost.end(), 0) +
                     3 * std::accumulate(lib->elseUpgradeCost.begin(), lib->elseUpgradeCost.end(), 0);
    EXPECT_GE(full, 100 * kCoinsPerRun);
    EXPECT_LE(full, 1000 * kCoinsPerRun);
    // each level is better than the one before it, and every step up costs more
    for (int stat = 0; stat < 4; ++stat) {
        const auto& v = lib->ValueTable(stat);
        // Starting at 1 gives every entry a predecessor. The comparison is strict, so two equal
        // neighbours fail as well.
        for (size_t i = 1; i < v.size(); ++i) EXPECT_GT(v[i], v[i - 1]) << "stat " << stat << " level " << i;
        const auto& c = lib->CostTable(stat);
        for (size_t i = 1; i < c.size(); ++i) EXPECT_GT(c[i], c[i - 1]) << "stat " << stat << " level " << i;
    }
}

TEST(BalancingTables, ABrokenTableIsNamed) {
    // One way to break a table: `value` replaces the table under `key`, and a null `value` removes
    // the key altogether. `message` need only be a part of the reported error.
    struct Case {
        const char* what;
        const char* key;
        json value;
        const char* message;
    };
    // Each row spoils a single table and leaves the rest valid, so the error can only come from
    // that one. 3000000000 is whole but above the int limit of 2147483647.
    const Case cases[] = {
        {"too short for its costs", "strValue", json::parse("[3,4]"),
         "balancing table 'strValue' has 2 entries; it needs at least 3"},
        {"shared table too short", "handlValue", json::parse("[2,3]"),
         "balancing table 'handlValue' has 2 entries; it needs at least 3, one per level from 0 to the 2 upgrades of "
         "'elseUpgradeCost'"},
        {"fractional health", "strValue", json::parse("[3,4.5,5]"),
         "balancing table 'strValue' entry 1 is 4.500000; its entries must be whole numbers"},
        {"fractional top speed", "spdValue", json::parse("[80,90.25,100]"), "balancing table 'spdValue' entry 1"},
        {"fractional cost", "elseUpgradeCost", json::parse("[50,150.5]"),
         "balancing table 'elseUpgradeCost' holds a cost that is not a whole number of coins"},
        {"negative cost", "strUpgradeCost", json::parse("[100,-200]"),
         "balancing table 'strUpgradeCost' entry 1 is -200; a cost cannot be negative"},
        {"cost beyond int", "strUpgradeCost", json::parse("[100,3000000000]"),
         "balancing table 'strUpgradeCost' holds a cost that is not a whole number of coins"},
        {"not numbers", "brkValue", json::parse(R"([1,"2",3])"),
         "balancing table 'brkValue' holds an entry that is not a number"},
        {"missing", "spdValue", json(), "balancing table 'spdValue' is missing or not an array"},
    };
    for (const Case& c : cases) {
        // A fresh copy per case, or the damage of one row would carry over into the next.
        json tables = ValidTables();
        if (c.value.is_null()) tables.erase(c.key);
        else tables[c.key] = c.value;
        BalancingTables out;
        std::string error;
        EXPECT_FALSE(BalancingTables::FromJson(tables, out, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    // no upgrades at all is a valid balance: one level, always at maximum
    json flat = ValidTables();
    flat["strUpgradeCost"] = json::array();
    flat["elseUpgradeCost"] = json::array();
    // With no costs a single entry is enough. The speed, brake and handling tables keep their
    // three, so a table longer than its costs need is accepted too.
    flat["strValue"] = json::parse("[3]");
    BalancingTables out;
    EXPECT_TRUE(BalancingTables::FromJson(flat, out));
}

TEST(BalancingLibrary, AFailedLoadKeepsTheTablesInUse) {
    host::Runtime rt;
    Log::SetEcho(false);
    // Emptied first, so that the message looked for below can only come from this test.
    Log::Clear();
    BalancingLibrary* lib = host::NewObject("Balancing")->AddComponent<BalancingLibrary>();
    ASSERT_TRUE(lib->LoadTables(host::TuningFiles::PathOf(BalancingLibrary::kFileName)));
    // Copies just the table part of the component by value, so a later load cannot alter what is
    // compared.
    const BalancingTables before = *lib;
    std::string error;
    EXPECT_FALSE(lib->LoadTables(host::TuningFiles::PathOf("no-such-balancing.json"), &error));
    EXPECT_NE(error.find("no-such-balancing.json': cannot be read"), std::string::npos) << error;
    EXPECT_TRUE(Log::Contains("cannot be read"));
    EXPECT_EQ(lib->strValue, before.strValue);
    EXPECT_EQ(lib->elseUpgradeCost, before.elseUpgradeCost);
}

TEST(BalancingLibrary, LevelsAndValuesByStat) {
    BalancingTables t;
    ASSERT_TRUE(BalancingTables::FromJson(ValidTables(), t));
    host::Runtime rt;
    BalancingLibrary* lib = host::NewObject("Balancing")->AddComponent<BalancingLibrary>();
    // Assigns only the table base of the component, which puts known numbers in place without
    // reading a file.
    static_cast<BalancingTables&>(*lib) = t;
    EXPECT_EQ(lib->MaxLevel(BalancingLibrary::kStr), 2);
    EXPECT_EQ(lib->MaxLevel(BalancingLibrary::kBrk), 2);
    EXPECT_FALSE(lib->IsMaxLevel(BalancingLibrary::kHnd, 1));
    EXPECT_TRUE(lib->IsMaxLevel(BalancingLibrary::kHnd, 2));
    EXPECT_FLOAT_EQ(lib->ValueAt(BalancingLibrary::kSpd, 1), 90.0f);
    EXPECT_FLOAT_EQ(lib->ValueAt(BalancingLibrary::kHnd, 2), 3.0f);
    EXPECT_FLOAT_EQ(lib->ValueAt(BalancingLibrary::kBrk, 0), 1.5f);
    // a level beyond the tables (a save edited by hand) reads the last value
    EXPECT_FLOAT_EQ(lib->ValueAt(BalancingLibrary::kStr, 99), 5.0f);
    // Levels are clamped at both ends: -3 reads entry 0, which is 3, just as 99 reads the last
    // entry, 5.
    EXPECT_FLOAT_EQ(lib->ValueAt(BalancingLibrary::kStr, -3), 3.0f);
}

TEST(BalancingLibrary, ASecondCopyInALaterSceneRemovesItself) {
    host::Runtime rt;
    Log::SetEcho(false);
    int builds = 0;
    rt.RegisterScene("Menu", 1, [&](host::Runtime& r) {
        ++builds;
        // Built under a holder on purpose: the check for a null parent below then shows that the
        // instance moved itself to the root.
        BalancingLibrary* lib = r.CreateObject("Balancing", r.CreateObject("Holder"))->AddComponent<BalancingLibrary>();
        lib->strValue = {static_cast<float>(builds)};  // tell the copies apart
    });
    rt.LoadScene("Menu");
    rt.Step(0.02f);
    BalancingLibrary* first = BalancingLibrary::Instance;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->parent(), nullptr);
    for (int i = 0; i < 2; ++i) {  // loaded during a frame, as the game's buttons load it
        rt.LoadSceneAsync("Menu")->allowSceneActivation = true;
        rt.Step(0.02f);
        rt.Step(0.02f);
    }
    // One direct load and two in the loop. Without this count, the single-instance checks would
    // also pass if the later scenes had never been built.
    EXPECT_EQ(builds, 3);
    EXPECT_EQ(BalancingLibrary::Instance, first);
    std::vector<BalancingLibrary*> all;
    host::FindObjectsOfType(all);
    // Comparing whole vectors checks both that one copy is left and that it is the first.
    EXPECT_EQ(all, std::vector<BalancingLibrary*>{first});
    // The first build stored 1, the later ones 2 and 3, so a 1 shows that no later copy overwrote
    // the tables.
    EXPECT_EQ(first->strValue, std::vector<float>{1.0f});
}
