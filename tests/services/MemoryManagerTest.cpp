// Coin arithmetic, ownership queries and the one-instance rule of MemoryManager.
#include "SaveTestUtil.h"

#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/Files.h"
#include "services/MemoryManager.h"
#include "services/SaveNotice.h"
#include "services/save/GameDataText.h"
#include "services/save/SaveLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using namespace savetest;
using host::Log;
namespace fs = std::filesystem;

namespace {

class MemoryManagerTest : public ::testing::Test {
protected:
    MemoryManagerTest() : rt(Options(dir)) {}
    static host::Runtime::Options Options(const ScratchDir& d) {
        host::Runtime::Options o;
        o.dataDir = d.path() / "data";
        o.configDir = d.path() / "config";
        return o;
    }
    void SetUp() override {
        Log::SetEcho(false);
        Log::Clear();
        SaveLoad::Reset();
        rt.RegisterScene("Menu", 1, [this](host::Runtime& r) {
            ++menuBuilds;
            host::GameObject* holder = r.CreateObject("Holder");
            r.CreateObject("Memory", holder)->AddComponent<MemoryManager>();
        });
    }
    void TearDown() override { SaveLoad::Reset(); }

    // The menu scene, started: the live MemoryManager has loaded the record.
    MemoryManager& Menu() {
        rt.LoadScene("Menu");
        rt.Step(0.02f);
        EXPECT_NE(MemoryManager::Instance, nullptr);
        return *MemoryManager::Instance;
    }
    fs::path SaveFile() const { return dir.path() / "data" / "parapap.wk"; }
    int Count(const std::string& text) const {
        const auto& lines = Log::Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.text == text; }));
    }

    ScratchDir dir;
    host::Runtime rt;
    int menuBuilds = 0;
};

}  // namespace

TEST_F(MemoryManagerTest, TheBiasRoundTripsEveryBalanceIncludingTheInt32Limits) {
    MemoryManager& mm = Menu();
    for (int32_t v : {INT32_MIN, INT32_MIN + 1, -MemoryManager::kCoinBias - 1, -MemoryManager::kCoinBias, -1, 0, 1,
                      INT32_MAX - MemoryManager::kCoinBias, INT32_MAX - MemoryManager::kCoinBias + 1, INT32_MAX}) {
        Log::Clear();
        mm.Coin(v);
        EXPECT_EQ(Log::Lines().back().text, "lalala");
        const int32_t stored = SaveLoad::data->coin;
        EXPECT_EQ(static_cast<uint32_t>(stored), static_cast<uint32_t>(v) + static_cast<uint32_t>(MemoryManager::kCoinBias));
        EXPECT_EQ(mm.Coin(), v);
        EXPECT_EQ(Log::Lines().back().text, "Coin: " + std::to_string(stored));
    }
    // setting the balance does not save
    EXPECT_FALSE(fs::exists(SaveFile()));
}

TEST_F(MemoryManagerTest, TheFirstStartCreditBringsANewPlayerToZeroAndSaves) {
    MemoryManager& mm = Menu();
    EXPECT_EQ(Count("new"), 1);
    EXPECT_EQ(mm.data, &*SaveLoad::data);
    EXPECT_EQ(SaveLoad::data->coin, 0);
    EXPECT_EQ(mm.Coin(), -MemoryManager::kCoinBias);
    EXPECT_FALSE(fs::exists(SaveFile()));

    EXPECT_TRUE(mm.PayStartCredit());
    EXPECT_EQ(mm.Coin(), 0);
    ASSERT_TRUE(fs::exists(SaveFile()));
    EXPECT_EQ(SaveLoad::ReadFile(SaveFile())->coin, MemoryManager::kCoinBias);
    EXPECT_TRUE(rt.prefs().HasKey("test01"));
    // once: every later screen start finds it paid
    EXPECT_FALSE(mm.PayStartCredit());
    EXPECT_EQ(mm.Coin(), 0);
}

// The garage's screen may start before the MemoryManager of the same scene.
TEST_F(MemoryManagerTest, TheCreditCalledBeforeTheRecordIsLoadedLoadsItFirst) {
    struct EarlyScreen : host::Behaviour<EarlyScreen> {
        void Start() override { paid = MemoryManager::Instance && MemoryManager::Instance->PayStartCredit(); }
        bool paid = false;
    };
    EarlyScreen* screen = nullptr;
    rt.RegisterScene("Garage", 3, [&](host::Runtime& r) {
        screen = r.CreateObject("Garage")->AddComponent<EarlyScreen>();
        r.CreateObject("Memory")->AddComponent<MemoryManager>();
    });
    rt.LoadScene("Garage");
    rt.Step(0.02f);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->paid);
    EXPECT_EQ(Count("new"), 1) << "loaded once";
    EXPECT_EQ(MemoryManager::Instance->Coin(), 0);
    EXPECT_EQ(SaveLoad::ReadFile(SaveFile())->coin, MemoryManager::kCoinBias);
}

// Who is owed the credit is decided by the record alone, never by the preference store.
TEST_F(MemoryManagerTest, TheStartCreditIsOwedOnlyByARecordStartedNew) {
    struct Case {
        const char* what;
        const char* liveFile;  // fixture copied as the save file, or "" for none, or "junk"
        bool test01;           // the preference is already present
        bool coinsFirst;       // a run's coins arrive before the garage's screen start
        int balance;           // after the credit call
    };
    const int typical = 1500 - MemoryManager::kCoinBias;
    const Case cases[] = {
        {"first start", "", false, false, 0},
        {"first start, preference left from an earlier install", "", true, false, 0},
        {"save file, preference lost", "typical", false, false, typical},
        {"save file, preference present", "typical", true, false, typical},
        {"damaged save, no backup: a new record", "junk", true, false, 0},
        {"first start, a run's 40 coins before the garage", "", false, true, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveLoad::Reset();
        fs::remove_all(dir.path() / "data");
        fs::create_directories(dir.path() / "data");
        if (std::string(c.liveFile) == "junk") WriteBytes(SaveFile(), {'j', 'u', 'n', 'k'});
        else if (*c.liveFile) fs::copy_file(FixtureDir() / (std::string(c.liveFile) + ".wk"), SaveFile());
        if (c.test01) rt.prefs().SetInt("test01", 0);
        else rt.prefs().DeleteKey("test01");

        SaveLoad::Load();
        MemoryManager mm;  // the coin operations need no scene
        if (c.coinsFirst) mm.GetMoney(40);
        mm.PayStartCredit();
        mm.PayStartCredit();
        EXPECT_EQ(mm.Coin(), c.balance);
        if (fs::exists(SaveFile())) {
            EXPECT_EQ(MemoryManager::BalanceFromStored(SaveLoad::ReadFile(SaveFile())->coin), c.balance);
        }
        // a second start of the same installation pays nothing more
        SaveLoad::Reset();
        SaveLoad::Load();
        EXPECT_FALSE(mm.PayStartCredit());
        EXPECT_EQ(mm.Coin(), c.balance);
    }
}

TEST_F(MemoryManagerTest, SpendingAndEarningSaveAtOnce) {
    MemoryManager& mm = Menu();
    mm.PayStartCredit();
    mm.Coin(100);
    Log::Clear();
    mm.UseMoney(250);  // not checked: the balance goes below zero
    EXPECT_EQ(mm.Coin(), -150);
    EXPECT_EQ(MemoryManager::BalanceFromStored(SaveLoad::ReadFile(SaveFile())->coin), -150);
    // Coin is read, written, then the record saved
    ASSERT_GE(Log::Lines().size(), 3u);
    EXPECT_EQ(Log::Lines()[0].text, "Coin: " + std::to_string(100 + MemoryManager::kCoinBias));
    EXPECT_EQ(Log::Lines()[1].text, "lalala");
    EXPECT_EQ(Log::Lines()[2].text, "Save");

    mm.GetMoney(400);
    EXPECT_EQ(mm.Coin(), 250);
    EXPECT_EQ(MemoryManager::BalanceFromStored(SaveLoad::ReadFile(SaveFile())->coin), 250);

    // at the int32 limits the balance stops instead of wrapping to the other end
    mm.Coin(INT32_MAX - 5);
    mm.GetMoney(10);
    EXPECT_EQ(mm.Coin(), INT32_MAX);
    mm.Coin(INT32_MIN + 5);
    mm.UseMoney(10);
    EXPECT_EQ(mm.Coin(), INT32_MIN);
}

TEST_F(MemoryManagerTest, OwnershipQueries) {
    fs::create_directories(SaveFile().parent_path());
    fs::copy_file(FixtureDir() / "typical.wk", SaveFile());
    MemoryManager& mm = Menu();
    EXPECT_TRUE(mm.IsUnlocked(0));
    EXPECT_FALSE(mm.IsUnlocked(3));
    ASSERT_NE(mm.GetBusUpgrade(1), nullptr);
    EXPECT_EQ(*mm.GetBusUpgrade(1), (BusUpgrade{1, 2, 1, 3}));
    // not owned: none, although the levels exist
    EXPECT_EQ(SaveLoad::data->busStats[3], (BusUpgrade{3, 0, 1, 1}));
    EXPECT_EQ(mm.GetBusUpgrade(3), nullptr);
    // the garage raises a level through the record itself
    mm.GetBusUpgrade(1)->spd++;
    EXPECT_EQ(SaveLoad::data->busStats[1].spd, 3);
    // an index outside the lists is not a crash
    EXPECT_FALSE(mm.IsUnlocked(12));
    EXPECT_FALSE(mm.IsUnlocked(-1));
    EXPECT_EQ(mm.GetBusUpgrade(99), nullptr);
}

TEST_F(MemoryManagerTest, OneInstanceSurvivesSceneLoadsAndLoadsTheRecordOnce) {
    MemoryManager& first = Menu();
    host::GameObject* object = first.gameObject();
    EXPECT_EQ(object->parent(), nullptr);  // detached from its holder
    EXPECT_EQ(object->scene(), &rt.persistentScene());
    first.PayStartCredit();
    first.GetMoney(7);

    // the menu again, twice, loaded during a frame as the game's buttons load it
    for (int i = 0; i < 2; ++i) {
        rt.LoadSceneAsync("Menu")->allowSceneActivation = true;
        rt.Step(0.02f);
        rt.Step(0.02f);
    }
    EXPECT_EQ(menuBuilds, 3);
    EXPECT_EQ(MemoryManager::Instance, &first);
    std::vector<MemoryManager*> all;
    host::FindObjectsOfType(all);
    EXPECT_EQ(all, std::vector<MemoryManager*>{&first});
    EXPECT_EQ(Count("new"), 1);
    EXPECT_EQ(first.Coin(), 7);
}

// The disk is full: the coins stay in the live record, the old save and its backup stay as
// they were, the player is told in their language, and the next change writes it all.
TEST_F(MemoryManagerTest, ASaveThatCannotBeWrittenIsToldAndTriedAgainAtTheNextChange) {
    MemoryManager& mm = Menu();
    mm.PayStartCredit();
    mm.GetMoney(100);
    mm.GetMoney(10);  // the backup now holds 100, the save 110
    const auto save = host::ReadFileBytes(SaveFile());
    const auto backup = host::ReadFileBytes(SaveFile().parent_path() / "parapap.wk.bak");
    ASSERT_TRUE(save && backup);

    host::SetWriteFaultHook([](host::WriteStep step, const fs::path&) { return step == host::WriteStep::WriteTemp; });
    mm.GetMoney(50);
    EXPECT_EQ(mm.Coin(), 160) << "the coins stay in play";
    EXPECT_EQ(host::ReadFileBytes(SaveFile()), save);
    EXPECT_EQ(host::ReadFileBytes(SaveFile().parent_path() / "parapap.wk.bak"), backup);
    EXPECT_NE(MemoryManager::SaveError().find(SaveFile().string()), std::string::npos) << MemoryManager::SaveError();
    rt.prefs().SetInt("Localization", 0);
    mm.UseMoney(5);
    EXPECT_NE(SaveNotice::Shown().find("Could not save your coins"), std::string::npos) << SaveNotice::Shown();
    EXPECT_NE(SaveNotice::Shown().find("Free some disk space"), std::string::npos);
    rt.prefs().SetInt("Localization", 1);
    mm.UseMoney(5);
    EXPECT_NE(SaveNotice::Shown().find("tidak dapat disimpan"), std::string::npos) << SaveNotice::Shown();

    host::SetWriteFaultHook({});
    mm.GetMoney(1);
    EXPECT_EQ(MemoryManager::SaveError(), "");
    EXPECT_EQ(SaveNotice::Shown(), "") << "the notice goes once the save is written";
    EXPECT_EQ(MemoryManager::BalanceFromStored(SaveLoad::ReadFile(SaveFile())->coin), 151);
}

// A reward whose marker cannot reach the preference file pays nothing and marks nothing,
// also not later when the file can be written again.
TEST_F(MemoryManagerTest, ARewardIsPaidOnlyWithItsMarkerInThePreferenceFile) {
    MemoryManager& mm = Menu();
    mm.PayStartCredit();
    const auto mark = [](host::PrefStore& p) { p.SetInt("Marker", 1); };
    host::SetWriteFaultHook([](host::WriteStep, const fs::path& f) { return f.filename() == "prefs.json"; });
    EXPECT_FALSE(mm.PayReward("gift", 150, mark));
    EXPECT_EQ(mm.Coin(), 0);
    EXPECT_FALSE(rt.prefs().HasKey("Marker"));
    EXPECT_FALSE(rt.prefs().HasKey(MemoryManager::kPendingKey));
    host::SetWriteFaultHook({});
    rt.prefs().SetInt("Other", 1);  // the store writes again, without the refused marker
    EXPECT_FALSE(host::PrefStore(dir.path() / "config").HasKey("Marker"));

    EXPECT_TRUE(mm.PayReward("gift", 150, mark));
    EXPECT_EQ(mm.Coin(), 150);
    const host::PrefStore onDisk(dir.path() / "config");
    EXPECT_EQ(onDisk.GetInt("Marker", 0), 1);
    EXPECT_FALSE(onDisk.HasKey(MemoryManager::kPendingKey)) << "settled once the save was written";
}

// A gift tapped before the record is loaded: the record loads first, then pays and marks.
TEST_F(MemoryManagerTest, ARewardBeforeTheRecordIsLoadedLoadsItFirst) {
    rt.RegisterScene("Early", 4, [](host::Runtime& r) { r.CreateObject("Memory")->AddComponent<MemoryManager>(); });
    rt.LoadScene("Early");  // created, not yet started
    ASSERT_NE(MemoryManager::Instance, nullptr);
    ASSERT_FALSE(SaveLoad::data.has_value());
    EXPECT_TRUE(MemoryManager::Instance->PayReward("gift", 150, [](host::PrefStore& p) { p.SetInt("Marker", 1); }));
    EXPECT_EQ(MemoryManager::Instance->Coin(), 150);
    EXPECT_EQ(MemoryManager::BalanceFromStored(SaveLoad::ReadFile(SaveFile())->coin), 150);
    EXPECT_EQ(rt.prefs().GetInt("Marker", 0), 1);
    rt.Step(0.02f);
    EXPECT_EQ(Count("new"), 1) << "loaded once";
    EXPECT_EQ(MemoryManager::Instance->Coin(), 150);
}
