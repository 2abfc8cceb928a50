/*
 * Builds a player's bus in a bare runtime and checks what its controller does to health, speed,
 * sounds, lamps and the end of the run. Most tests call Bus(), which assembles the bus and its
 * display, steps one frame so the start-up stats are applied, then overrides the speed and pauses
 * the game. From there a test calls a handler directly, or sets the state to playing and steps
 * frames. Mode, game state, save record and preferences are shared, so table-driven cases set what
 * they depend on and destroy their bus before the next one is built.
 */
#include "DrivingFixture.h"

#include "driving/BalancingLibrary.h"
#include "driving/BodyCollider.h"
#include "driving/BumperCollider.h"
#include "host/Animator.h"
#include "host/Audio.h"
#include "host/AudioRecording.h"
#include "host/AudioSource.h"
#include "host/UiWidgets.h"
#include "world/KidGroup.h"

#include <set>

using namespace driving_test;

namespace {

// Levels are indexes into the tables filled in SetUp, so 0 means the first entry and not the
// absence of a value: hnd = 2 selects handlValue[2], which is 3.5.
struct Levels {
    int str = 0, spd = 0, hnd = 0, brk = 0;
};

class PlayerControllerTest : public DrivingTest {
protected:
    void SetUp() override {
        DrivingTest::SetUp();
        GameManager::MODE = eGameMode::FUEL;
        // Bus() runs with health that must stay at whole points for the crash tests; a drain per
        // frame would upset their exact comparisons.
        TutorialManager::finishTut = false;  // no fuel drain unless a test asks for it
        host::BuildScope build;
        library = rt->CreateObject("BalancingLibrary")->AddComponent<BalancingLibrary>();
        // 3.7 here and 96.9 below have fractions on purpose for the checks: health and top speed
        // are expected cut to 3 and 96, not rounded to 4 and 97.
        library->strValue = {3, 4, 3.7f};
        library->spdValue = {80, 96.9f, 120};
        library->brkValue = {1.5f, 2.0f, 3.0f};
        library->handlValue = {2.0f, 2.5f, 3.5f};
        library->strUpgradeCost = {100, 200};
        library->elseUpgradeCost = {100, 200};
        // A new record for each test keeps levels and unlocks written by one test out of the next.
        SaveLoad::data = SaveLoad::NewRecord(3, 4);
    }
    // Writes straight into the save record, so it has to run before the bus starts, which is when
    // levels turn into stats. The index is not checked: SaveLoad::data must be set and bus must
    // lie within busStats.
    void SetLevels(int bus, Levels l) {
        BusUpgrade& u = SaveLoad::data->busStats[static_cast<size_t>(bus)];
        u.str = l.str;
        u.spd = l.spd;
        u.hnd = l.hnd;
        u.brk = l.brk;
    }
    // The bus, started, standing still with a speed that reads back unchanged.
    PlayerController* Bus(float speed = 0.0f) {
        {
            host::BuildScope build;
            host::GameObject* bus = rt->CreateObject("Bus");
            // x = -3.5 is the bus's own side in the two-way cases, where a positive x means
            // oncoming. Other() places its objects at z = 110, ten units ahead.
            bus->transform().localPosition = {-3.5f, 0.0f, 100.0f};
            auto* engine = bus->AddComponent<host::AudioSource>();
            engine->clip = "Engine";
            engine->loop = true;
            // The pitch test counts up from this zero: 30 frames later it expects 0.5.
            engine->pitch = 0.0f;
            car = bus->AddComponent<CarControl>();
            car->totalGears = 2;
            // Indexed by gear; the pitch test picks gear 1 and so works against the limit of 60.
            car->changeGearLimit = {30.0f, 60.0f, 150.0f};
            car->handling = {0.5f, 0.2f, 0.1f};
            player = bus->AddComponent<PlayerController>();
            host::GameObject* hud = rt->CreateObject("HUD");
            bar = rt->CreateObject("HealthBar", hud)->AddComponent<host::Image>();
            anim = hud->AddComponent<host::Animator>();
            player->healthBar = bar;
            player->healthAnim = anim;
            for (int i = 0; i < 2; ++i) {
                host::GameObject* lamp = rt->CreateObject(i == 0 ? "SignalLeft" : "SignalRight", bus);
                // Lamps begin dark, so the first ToggleSen on a side must light it.
                lamp->SetActive(false);
                // The order of insertion is the index that ToggleSen takes: 0 is left, 1 is right.
                // The icons are added in step, so lamp and icon share an index.
                player->senLamp.emplace_back(lamp);
                player->senImage.emplace_back(rt->CreateObject("Icon", hud)->AddComponent<host::Image>());
            }
            player->hazardImage = rt->CreateObject("Hazard", hud)->AddComponent<host::Image>();
            gameOvers = 0;
            // Each call of Bus() registers a listener again. A test that builds several buses and
            // checks the count clears the event between them, as the vehicle contact table does.
            GameManager::OnGameOver.Add(this, [this] { ++gameOvers; });
        }
        // The frame has to come after the build scope closes and before the overrides below,
        // because the start-up stats would otherwise overwrite them.
        Frames(1);  // Start: stats applied
        car->acceleration = 0.0f;  // reads of Speed give the stored speed back
        // Start has put 80 here from speed level 0, which is below the 90 and 100 that some tests
        // set.
        car->maxSpeed = 200;
        car->speed = speed;
        UIManager::GameState = eGameState::STATE_PAUSE;  // the frame work stays out of the way
        // Done last, so that Sounds() reports what the test itself triggers and nothing from
        // building or starting the bus.
        audio().ClearHistory();
        return player;
    }
    // The name matters as much as the tag: the crash rule remembers the last vehicle by name and
    // treats tankers by theirs. The x position decides the side of the road in the two-way mode.
    host::GameObject* Other(const std::string& name, float x, const std::string& tag = "Vehicle") {
        host::GameObject* g = rt->CreateObject(name);
        g->tag = tag;
        g->transform().localPosition = {x, 0.0f, 110.0f};
        return g;
    }
    // Builds a contact with exactly one point. The default normal has a factor of 1.0 in the
    // contact normal table, so tests about health can expect the speed to stay as it was.
    static host::Collision Contact(host::GameObject* other, glm::vec3 normal = {0.0f, 0.0f, 1.0f}) {
        host::Collision c;
        c.gameObject = other;
        host::ContactPoint p;
        p.normal = normal;
        c.contacts.push_back(p);
        return c;
    }
    // Dereferences the recording backend without a check, so these tests need a runtime whose
    // audio records instead of playing.
    host::RecordingBackend& audio() { return *rt->audio().recording(); }
    // Names in the order they started since the last ClearHistory. Comparing the whole vector
    // checks order and count together, so an extra sound fails a test just as a missing one does.
    std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        for (const auto& s : audio().history()) out.push_back(s.name);
        return out;
    }

    BalancingLibrary* library = nullptr;
    // car, player, bar and anim refer to the objects of the latest Bus() call. After the bus is
    // destroyed, car and player dangle until the next one is built.
    CarControl* car = nullptr;
    PlayerController* player = nullptr;
    host::Image* bar = nullptr;
    host::Animator* anim = nullptr;
    int gameOvers = 0;
};

TEST_F(PlayerControllerTest, StartAppliesTheUpgradedStatsOfTheChosenBus) {
    // buses 0 and 1 owned, bus 2 paged to without buying: the run drives (and GameManager
    // dresses) bus 0 then, with bus 0's levels; bus 1 has its SHD body, bus 0 has not
    SaveLoad::data->unlocked[1] = true;
    (*SaveLoad::data->shdUnlocked)[1] = true;
    // Gives the rows for bus 0: strValue[1] = 4, spdValue[0] = 80, handlValue[0] = 2.0 and
    // brkValue[0] = 1.5.
    SetLevels(0, {1, 0, 0, 0});
    // Gives the row for bus 1: strength 3.7 cut to 3 plus 1 for the shield, speed 96.9 cut to 96,
    // handling 3.5 and brake 2.0.
    SetLevels(1, {2, 1, 2, 1});
    // Would give 3, 120, 2.5 and 3.0, each different from bus 0's figures, so a run that wrongly
    // used the bus merely paged to would fail on all four stats.
    SetLevels(2, {0, 2, 1, 2});
    struct Case {
        int pref;
        int body;
        int bus;  // the bus that drives
        float health;
        int maxSpeed;
        float drift;
        float brake;
    } cases[] = {
        {0, 0, 0, 4.0f, 80, 2.0f, 1.5f},
        {1, 1, 1, 4.0f, 96, 3.5f, 2.0f},  // 3.7 → 3, plus 1 for the shielded body
        {0, 1, 0, 4.0f, 80, 2.0f, 1.5f},  // a SHD body not owned: no shield (bus 0's 4, no plus)
        {2, 0, 0, 4.0f, 80, 2.0f, 1.5f},  // not owned: bus 0's levels, not bus 2's
        {7, 0, 0, 4.0f, 80, 2.0f, 1.5f},  // no such bus
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pref);
        prefs().SetInt("Bus", c.pref);
        prefs().SetInt("BusBody", c.body);
        // Starts from the over state, so that finding STATE_PLAYING after the frame proves the bus
        // itself began the run.
        UIManager::GameState = eGameState::STATE_OVER;
        {
            // This bus has no display, lamps or engine sound, so the case also requires start-up
            // to work with those fields left unset.
            host::BuildScope build;
            host::GameObject* bus = rt->CreateObject("Bus");
            car = bus->AddComponent<CarControl>();
            player = bus->AddComponent<PlayerController>();
        }
        Frames(1);
        EXPECT_EQ(player->busID, c.bus);
        EXPECT_FLOAT_EQ(player->health, c.health);
        EXPECT_FLOAT_EQ(player->maxHealth, c.health);
        EXPECT_EQ(car->maxSpeed, c.maxSpeed);
        EXPECT_FLOAT_EQ(car->driftSpeed, c.drift);
        EXPECT_FLOAT_EQ(car->brakePower, c.brake);
        EXPECT_EQ(UIManager::GameState, eGameState::STATE_PLAYING) << "the bus starts the run";
        // Falling back to bus 0 must not rewrite the preference. The default of -1 tells a deleted
        // key from a stored 0.
        EXPECT_EQ(prefs().GetInt("Bus", -1), c.pref) << "the choice is kept";
        host::DestroyImmediate(car->gameObject());
    }
}

TEST_F(PlayerControllerTest, ABusTheRecordDoesNotKnowDrivesAsBusZero) {
    prefs().SetInt("Bus", 9);
    // Handling is what proves the level here. Strength level 2 is 3.7 cut to 3, the same as level
    // 0, while handling reads 3.5 at level 2 and 2.0 at level 0.
    SetLevels(0, {2, 2, 2, 2});
    Bus();
    EXPECT_FLOAT_EQ(player->maxHealth, 3.0f);  // 3.7 → 3
    EXPECT_FLOAT_EQ(car->driftSpeed, 3.5f) << "bus 0's handling level";
    // With the record gone the stats come from level 0, so strength is strValue[0] = 3. SetLevels
    // must not be called after this point, since it dereferences the record.
    SaveLoad::data.reset();
    host::DestroyImmediate(car->gameObject());
    Bus();
    EXPECT_FLOAT_EQ(player->maxHealth, 3.0f) << "no record: the bus as bought";
}

TEST_F(PlayerControllerTest, HornPlaysTheChosenTuneOnlyWhenItIsOwned) {
    // Tune n plays "Par_" with n + 1, so preference 2 plays Par_3. A tune that is not owned, or a
    // number beyond either end of the list, falls back to Par_1.
    struct Case {
        int pref;
        bool owned;
        const char* item;
    } cases[] = {{0, true, "Par_1"}, {2, true, "Par_3"}, {2, false, "Par_1"}, {12, true, "Par_1"}, {-1, true, "Par_1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pref);
        prefs().SetInt("ParapapID", c.pref);
        // The range test keeps 12 and -1 from being used as an index; as a size_t, -1 would become
        // a huge number. The flag is written in both directions, so the third case takes back what
        // the second granted.
        if (c.pref >= 0 && c.pref < 4) (*SaveLoad::data->klaksonUnlocked)[static_cast<size_t>(c.pref)] = c.owned;
        Bus();
        int raised = 0;
        PlayerController::onParapap.Add(this, [&] { ++raised; });
        player->Honking();
        EXPECT_EQ(Sounds(), std::vector<std::string>{c.item});
        EXPECT_EQ(raised, 1) << "every press raises the event, even with no kids about";
        // The listener captures raised by reference, so it has to go before this pass of the loop
        // ends.
        PlayerController::onParapap.Remove(this);
        host::DestroyImmediate(car->gameObject());
    }
}

TEST_F(PlayerControllerTest, ANewTuneCutsOffTheOneSounding) {
    Bus();
    player->Honking();
    player->Honking();
    int sounding = 0;
    // The cut-off tune may still be listed while it fades out, so fading voices are not counted as
    // sounding.
    for (const auto& v : audio().playing())
        if (v.category == "Parapap" && !v.fading) ++sounding;
    EXPECT_EQ(sounding, 1);
    EXPECT_EQ(audio().CountStarted("Par_1"), 2);
}

// The bus's own collider meets a vehicle; normal (0, 0, 1) leaves the speed alone.
struct CrashCase {
    const char* what;
    eGameMode mode;
    float speed;
    const char* other;
    // Matters in the two-way mode alone: above 0 is the oncoming side, and 0 itself still counts
    // as the bus's own.
    float otherX;
    float healthBefore;
    float healthAfter;
    std::vector<std::string> sounds;
};

// Pins the damage rule. Above 55 a contact costs one point with "Crash", at 55 or below it only
// scrapes; a tanker above the limit takes everything. When the last point goes, "Explode" replaces
// "Crash". Rush contacts cost nothing and make no sound. In the two-way mode a vehicle on the
// oncoming side empties the health even at speed 10, without one of these sounds.
TEST_F(PlayerControllerTest, VehicleContactsOfTheBusItself) {
    const CrashCase cases[] = {
        {"exactly 55 scrapes", eGameMode::FUEL, 55.0f, "Car", -3.5f, 3, 3, {"Scratch"}},
        {"just above 55 crashes", eGameMode::FUEL, 55.01f, "Car", -3.5f, 3, 2, {"Crash"}},
        {"a tanker empties the health", eGameMode::FUEL, 80.0f, "Pertamina Truck", -3.5f, 3, 0, {"Explode"}},
        {"the last point explodes", eGameMode::FUEL, 80.0f, "Car", -3.5f, 1, 0, {"Explode"}},
        {"slow tanker only scrapes", eGameMode::FUEL, 30.0f, "Pertamina", -3.5f, 3, 3, {"Scratch"}},
        {"rush contacts cost nothing", eGameMode::RUSH, 90.0f, "Pertamina", -3.5f, 3, 3, {}},
        {"head-on at any speed", eGameMode::TWO_WAY, 10.0f, "Car", 3.5f, 3, 0, {}},
        {"oncoming side starts above 0", eGameMode::TWO_WAY, 80.0f, "Car", 0.0f, 3, 2, {"Crash"}},
        {"own side, slow", eGameMode::TWO_WAY, 10.0f, "Car", -3.5f, 3, 3, {"Scratch"}},
    };
    for (const CrashCase& c : cases) {
        SCOPED_TRACE(c.what);
        GameManager::MODE = c.mode;
        Bus(c.speed);
        // Set after Bus(), whose start-up frame fills the health to 3.
        player->health = c.healthBefore;
        player->OnCollisionEnter(Contact(Other(c.other, c.otherX)));
        EXPECT_FLOAT_EQ(player->health, c.healthAfter);
        EXPECT_EQ(Sounds(), c.sounds);
        EXPECT_FLOAT_EQ(car->speed, c.speed);
        // The shake belongs to a crash that leaves health over; a scrape, an explosion and the
        // silent head-on do not start it.
        EXPECT_EQ(anim->currentState() == "Shaking", c.sounds == std::vector<std::string>{"Crash"});
        EXPECT_EQ(gameOvers, c.healthAfter == 0.0f ? 1 : 0);
        // Expected after each row, even for a scrape or a rush contact that costs nothing: the
        // bus's own handler schedules the forgetting of the vehicle regardless of the outcome.
        EXPECT_TRUE(player->IsInvoking("ResetCrash"));
        host::DestroyImmediate(car->gameObject());
        // Drops this pass's listener, or the next case could count its game over twice.
        GameManager::OnGameOver.Clear();
    }
}

TEST_F(PlayerControllerTest, ThreeCrashesInTheTwoWayModeEndTheRunWithAnExplosion) {
    GameManager::MODE = eGameMode::TWO_WAY;
    Bus(80.0f);
    // Three different names are needed, because repeated contacts with one vehicle count once.
    // Health goes 3, 2, 1, 0, and the last step is the explosion.
    for (const char* name : {"CarA", "CarB", "CarC"}) player->OnCollisionEnter(Contact(Other(name, -3.5f)));
    EXPECT_FLOAT_EQ(player->health, 0.0f);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Crash", "Crash", "Explode"}));
    EXPECT_EQ(gameOvers, 1);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.0f);
}

// A contact with the remembered vehicle costs nothing and restarts the one-second wait. The hits
// fall at 0, 0.5 and 1.4 s; the name is cleared about 2.4 s in, so the fourth hit counts as new
// and health goes from 2 to 1.
TEST_F(PlayerControllerTest, TheSameVehicleCountsOnceUntilASecondWithoutContacts) {
    Bus(80.0f);
    host::GameObject* car1 = Other("Car1", -3.5f);
    player->OnCollisionEnter(Contact(car1));
    UIManager::GameState = eGameState::STATE_PLAYING;
    Seconds(0.5f);
    // The rest of the waiting happens while paused, so the pending reset is expected to come due
    // in that state as well.
    UIManager::GameState = eGameState::STATE_PAUSE;
    player->OnCollisionEnter(Contact(car1));  // restarts the second
    EXPECT_FLOAT_EQ(player->health, 2.0f);
    Seconds(0.9f);
    // 1.4 s after the first hit but 0.9 s after the second: the name would be gone by now if the
    // second contact had not restarted the wait.
    EXPECT_EQ(player->crashName, "Car1");
    player->OnCollisionEnter(Contact(car1));
    EXPECT_FLOAT_EQ(player->health, 2.0f);
    Seconds(1.05f);
    EXPECT_EQ(player->crashName, "");
    player->OnCollisionEnter(Contact(car1));
    EXPECT_FLOAT_EQ(player->health, 1.0f);
    // The repeated hits scrape even though the speed is above 55.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Crash", "Scratch", "Scratch", "Crash"}));
}

TEST_F(PlayerControllerTest, ContactNormalDecidesTheSpeedLoss) {
    struct Case {
        glm::vec3 normal;
        float factor;
    } cases[] = {
        {{0.0f, 0.0f, -1.0f}, 0.5f},  {{0.0f, 0.4f, -1.0f}, 0.5f},   {{0.001f, 0.0f, -1.0f}, 0.8f},
        {{-1.0f, 0.0f, 0.0f}, 0.8f},  {{1.0f, 0.0f, 0.0f}, 0.8f},    {{0.0f, 0.0f, 1.0f}, 1.0f},
        {{0.0f, 0.0f, -0.99f}, 1.0f}, {{0.0f, 1.0f, 0.0f}, 1.0f},
    };
    // Rush mode spares the health but not the speed, so both modes must give the same factors.
    for (eGameMode mode : {eGameMode::FUEL, eGameMode::RUSH}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << ToString(mode) << " n=(" << c.normal.x << "," << c.normal.y << ","
                                            << c.normal.z << ")");
            GameManager::MODE = mode;
            Bus(40.0f);  // slow: no health lost
            player->OnCollisionEnter(Contact(Other("Car", -3.5f), c.normal));
            EXPECT_FLOAT_EQ(car->speed, 40.0f * c.factor);
            host::DestroyImmediate(car->gameObject());
        }
    }
}

TEST_F(PlayerControllerTest, SeparatorScrapeSoundsAndOtherTagsAreIgnored) {
    Bus(80.0f);
    // A separator makes its own sound and costs no health, although 80 is well above the crash
    // limit for vehicles.
    player->OnCollisionEnter(Contact(Other("Rail", -14.5f, "Separator")));
    player->OnCollisionEnter(Contact(Other("Kid", -18.0f, "Kid")));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"BorderCrash"});
    EXPECT_FLOAT_EQ(player->health, 3.0f);
    EXPECT_FLOAT_EQ(car->speed, 80.0f);
}

// The parts use the same limit of 55 and the same tanker rule as the bus, but differ around it:
// they ignore the mode, so a rush crash costs a point, they schedule no reset and they start no
// shake. The bumper also halves the speed on each contact, 80 to 40 and 30 to 15.
TEST_F(PlayerControllerTest, BodyAndBumperCollidersShareTheCrashRule) {
    struct Case {
        bool bumper;
        eGameMode mode;
        float speed;
        const char* other;
        float health;
        std::vector<std::string> sounds;
        float speedAfter;
    } cases[] = {
        {false, eGameMode::FUEL, 80.0f, "Car", 2.0f, {"Crash"}, 80.0f},
        {false, eGameMode::RUSH, 80.0f, "Car", 2.0f, {"Crash"}, 80.0f},  // the mode is not looked at
        {false, eGameMode::FUEL, 55.0f, "Car", 3.0f, {"Scratch"}, 55.0f},
        {false, eGameMode::FUEL, 60.0f, "Pertamina", 0.0f, {"Explode"}, 60.0f},
        {true, eGameMode::FUEL, 80.0f, "Car", 2.0f, {"Crash"}, 40.0f},
        {true, eGameMode::FUEL, 30.0f, "Car", 3.0f, {"Scratch"}, 15.0f},  // halved after a scrape too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.bumper ? "bumper " : "body ") << c.speed << " " << c.other);
        GameManager::MODE = c.mode;
        Bus(c.speed);
        host::GameObject* part = nullptr;
        {
            host::BuildScope build;
            // A child of the bus, so destroying the bus at the end of the case takes the part with
            // it.
            part = rt->CreateObject("Part", car->gameObject());
            if (c.bumper)
                part->AddComponent<BumperCollider>()->player = player;
            else
                part->AddComponent<BodyCollider>()->player = player;
        }
        Frames(1);  // the part takes the bus's motion model when it starts
        // Sends the contact to the part's own components and not to the bus, so the player's
        // OnCollisionEnter is not what produces these results.
        part->ForEachActiveComponent([&](host::Component& comp) { comp.OnCollisionEnter(Contact(Other(c.other, 3.5f))); });
        EXPECT_FLOAT_EQ(player->health, c.health);
        EXPECT_EQ(Sounds(), c.sounds);
        EXPECT_FLOAT_EQ(car->speed, c.speedAfter);
        EXPECT_FALSE(player->IsInvoking("ResetCrash"));
        // The remembered name is checked only where health was lost; for scrapes these cases leave
        // it open.
        if (c.health < 3.0f) {
            EXPECT_EQ(player->crashName, c.other);
        }
        EXPECT_NE(anim->currentState(), "Shaking");
        host::DestroyImmediate(car->gameObject());
    }
}

TEST_F(PlayerControllerTest, HealthBarBlinksAtAQuarterAndRefills) {
    // The shield needs both the chosen body and its unlock flag, set before Bus() starts: 3 from
    // strength level 0 plus 1 makes the 4 used below.
    prefs().SetInt("BusBody", 1);
    (*SaveLoad::data->shdUnlocked)[0] = true;
    Bus();  // health 4
    player->ReduceHealth(2.0f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.5f);
    EXPECT_NE(anim->currentState(), "Blinking");
    // Leaves 1 of 4. The bar at exactly 0.25 already blinks, so the limit is inclusive.
    player->ReduceHealth(1.0f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.25f);
    EXPECT_EQ(anim->currentState(), "Blinking");
    // The amount is in health points and not a share of the bar: 1 + 0.2 = 1.2.
    player->RefillHealth(0.2f);
    EXPECT_EQ(anim->currentState(), "Refill");
    EXPECT_FLOAT_EQ(player->health, 1.2f);
    player->RefillHealth(10.0f);
    EXPECT_FLOAT_EQ(player->health, 4.0f) << "never above the full tank";
    EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
}

TEST_F(PlayerControllerTest, EmptyHealthEndsTheRunOnceAndSilencesTheEngine) {
    Bus();
    host::AudioSource* engine = car->GetComponent<host::AudioSource>();
    ASSERT_TRUE(engine->isPlaying());
    UIManager* ui = nullptr;
    {
        host::BuildScope build;
        ui = rt->CreateObject("HUD")->AddComponent<UIManager>();
    }
    ui->isOfferRevive = true;  // the revive was used
    // Takes 5 from 3; health must stop at 0 and not go to -2.
    player->ReduceHealth(5.0f);
    EXPECT_FLOAT_EQ(player->health, 0.0f);
    EXPECT_EQ(gameOvers, 1);
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_OVER) << "the in-run screen stops the run";
    player->ReduceHealth(1.0f);  // a later crash or drain on the game-over screen
    EXPECT_EQ(gameOvers, 1);
}

TEST_F(PlayerControllerTest, FuelDrainsPerFrameOnlyInTheFuelModeAfterTheTutorial) {
    struct Case {
        eGameMode mode;
        bool tutorialDone;
        // Health lost after 60 frames. The drain is 0.0003 a frame, so a full bar of 3 falls to
        // 2.982.
        float drained;
    } cases[] = {{eGameMode::FUEL, true, 60 * 0.0003f}, {eGameMode::FUEL, false, 0.0f}, {eGameMode::RUSH, true, 0.0f},
                 {eGameMode::TWO_WAY, true, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.mode));
        GameManager::MODE = c.mode;
        TutorialManager::finishTut = c.tutorialDone;
        Bus();
        const float start = player->health;
        UIManager::GameState = eGameState::STATE_PLAYING;
        Frames(60);
        // The tolerance is far below the drain of one frame, so even a single frame too many would
        // fail.
        EXPECT_NEAR(player->health, start - c.drained, 1e-5f);
        UIManager::GameState = eGameState::STATE_PAUSE;
        Frames(60);
        EXPECT_NEAR(player->health, start - c.drained, 1e-5f) << "nothing drains while paused";
        host::DestroyImmediate(car->gameObject());
    }
}

// Holding the brake for three frames must give one "Brake", not three, and letting go gives one
// "AfterBrake".
TEST_F(PlayerControllerTest, BrakeSoundStartsAndEndsWithTheBrake) {
    Bus(30.0f);
    UIManager::GameState = eGameState::STATE_PLAYING;
    car->verticalInput = -0.5f;
    Frames(3);
    EXPECT_TRUE(player->IsBrake());
    car->verticalInput = 0.0f;
    Frames(3);
    EXPECT_FALSE(player->IsBrake());
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Brake", "AfterBrake"}));
}

TEST_F(PlayerControllerTest, DriftSquealsAboveSeventyWhenSteeringStartsOrReverses) {
    Bus(71.0f);
    UIManager::GameState = eGameState::STATE_PLAYING;
    car->horizontalInput = 0.5f;
    Frames(1);
    EXPECT_TRUE(player->IsDrift());
    Seconds(1.0f);
    EXPECT_FALSE(player->IsDrift()) << "half a second";
    Seconds(1.0f);  // holding the same direction
    // The squeal shares the clip name "Brake" with braking. No brake input is given in this test,
    // so each entry found is a squeal, recognisable by its half volume.
    auto squeals = [&] {
        int n = 0;
        for (const auto& s : audio().history())
            if (s.name == "Brake") {
                ++n;
                EXPECT_FLOAT_EQ(s.volume, 0.5f);
            }
        return n;
    };
    EXPECT_EQ(squeals(), 1);
    car->horizontalInput = -0.2f;  // reversal
    Frames(1);
    EXPECT_EQ(squeals(), 2);
    car->horizontalInput = 0.3f;  // flicked back mid-squeal: waits for the squeal to end
    // With the single frame before it, about 0.42 s of the half-second squeal have passed, so the
    // new reversal is still held back. The next 0.2 s carry it past the end and the third squeal
    // starts.
    Seconds(0.4f);
    EXPECT_EQ(squeals(), 2);
    Seconds(0.2f);
    EXPECT_EQ(squeals(), 3);
    Seconds(1.0f);
    // A reversal at exactly 70 stays silent, which makes the limit exclusive.
    car->speed = 70.0f;  // not above 70
    car->horizontalInput = -0.3f;
    Frames(1);
    EXPECT_EQ(squeals(), 3);
    car->horizontalInput = 0.0f;
    car->speed = 100.0f;
    Frames(1);
    EXPECT_EQ(squeals(), 3) << "no steering, no squeal";
}

TEST_F(PlayerControllerTest, EnginePitchFollowsTheGearAndDipsDuringTheChange) {
    Bus(45.0f);
    host::AudioSource* engine = car->GetComponent<host::AudioSource>();
    UIManager::GameState = eGameState::STATE_PLAYING;
    car->currentGear = 1;  // limit 60: target 45 / 60 × 1.6 = 1.2
    // 30 frames of 1/60 s raise the pitch from 0 to 0.5. Another 60 would reach 1.5, but it stops
    // at the target of 1.2.
    Frames(30);
    EXPECT_NEAR(engine->pitch, 0.5f, 1e-4f) << "rises by at most Δt a frame";
    Frames(60);
    EXPECT_FLOAT_EQ(engine->pitch, 1.2f);
    car->isChangeGear = true;
    UIManager::GameState = eGameState::STATE_PAUSE;
    Frames(30);
    EXPECT_FLOAT_EQ(engine->pitch, 1.2f) << "paused: untouched";
    UIManager::GameState = eGameState::STATE_PLAYING;
    car->speed = 45.0f;
    // 1.2 - 0.4 = 0.8, still short of 0.75. The long step shows that the rate depends on time and
    // not on the number of frames.
    rt->Step(0.4f);  // one long frame: 0.4 towards 0.75
    EXPECT_NEAR(engine->pitch, 0.8f, 1e-4f);
}

TEST_F(PlayerControllerTest, GameOverScreenHoldsTheBusStill) {
    Bus(60.0f);
    UIManager::GameState = eGameState::STATE_OVER;
    Frames(1);
    EXPECT_FLOAT_EQ(car->speed, 0.0f);
}

TEST_F(PlayerControllerTest, TurnSignalsAndHazard) {
    Bus();
    auto lit = [&] {
        return std::make_pair(player->senLamp[0]->activeSelf(), player->senLamp[1]->activeSelf());
    };
    // Index 0 is the unlit colour and index 1 the lit one, for the signal icons and the hazard
    // icon alike.
    const glm::vec4 off = player->colors[0], on = player->colors[1];
    player->ToggleSen(0);
    EXPECT_EQ(lit(), std::make_pair(true, false));
    EXPECT_EQ(player->senImage[0]->color, on);
    EXPECT_EQ(player->senImage[1]->color, off);
    player->ToggleSen(0);
    EXPECT_EQ(lit(), std::make_pair(false, false));
    EXPECT_EQ(player->senImage[0]->color, off);
    player->ToggleSen(0);
    player->ToggleSen(1);
    EXPECT_EQ(lit(), std::make_pair(false, true)) << "the other side goes off";
    player->ToggleHazard();
    EXPECT_EQ(lit(), std::make_pair(true, true));
    EXPECT_TRUE(player->IsHazard());
    EXPECT_EQ(player->hazardImage->color, on);
    // The press only cancels: side 1 does not stay lit afterwards, and a second press would be
    // needed to signal.
    player->ToggleSen(1);  // a signal while the hazard is on turns the hazard off
    EXPECT_EQ(lit(), std::make_pair(false, false));
    EXPECT_FALSE(player->IsHazard());
    EXPECT_EQ(player->hazardImage->color, off);
    player->ToggleSen(5);  // no such lamp
    EXPECT_EQ(lit(), std::make_pair(false, false));
}

// Kid groups ahead of the bus and the horn's test.
class HornTest : public PlayerControllerTest {
protected:
    // Places a group relative to the bus, so Bus() must have been called first. The manager is
    // created once, before the first group, and reused by later calls.
    KidGroup* Group(float ahead) {
        host::BuildScope build;
        if (!KidManager::Instance) rt->CreateObject("KidManager")->AddComponent<KidManager>();
        host::GameObject* g = rt->CreateObject("Kids");
        g->transform().localPosition = {-18.0f, 0.0f, car->transform().position().z + ahead};
        return g->AddComponent<KidGroup>();
    }
};

TEST_F(HornTest, OnlyTheFirstGroupWithinReachCheers) {
    Bus(60.0f);
    {
        host::BuildScope build;
        rt->CreateObject("ScoreManager")->AddComponent<ScoreManager>();
    }
    ASSERT_TRUE(ScoreManager::UpdateParapap(0)) << "a bus at 60 is fast enough to please the kids";
    // Reach is open at both ends: more than 5 and less than 200 units ahead. Groups exactly on a
    // limit, or behind the bus, stay quiet.
    struct Case {
        float ahead;
        bool cheers;
    } cases[] = {{4.9f, false}, {5.0f, false}, {5.1f, true}, {199.9f, true}, {200.0f, false}, {-10.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ahead);
        KidGroup* g = Group(c.ahead);
        int successes = 0;
        // Adds up the value passed by the event, so the check covers the amount, 1 a cheer, as
        // well as the number of calls.
        PlayerController::onSuccessParapap.Add(this, [&](float v) { successes += static_cast<int>(v); });
        player->Honking();
        EXPECT_EQ(g->isHappy, c.cheers);
        EXPECT_EQ(successes, c.cheers ? 1 : 0);
        player->Honking();
        EXPECT_EQ(successes, c.cheers ? 1 : 0) << "a happy group cheers once";
        PlayerController::onSuccessParapap.Remove(this);
        // Only the first group is considered by the horn, so one left over would hide the group of
        // the next case.
        host::DestroyImmediate(g->gameObject());
    }
}

TEST_F(HornTest, GroupsOutOfReachOrBehindTheFirstAreLeftAlone) {
    Bus(60.0f);
    // First means first created, not nearest: this one is out of reach at 300 and blocks the
    // second, which at 50 would otherwise be within reach.
    KidGroup* first = Group(300.0f);
    KidGroup* second = Group(50.0f);
    int successes = 0;
    PlayerController::onSuccessParapap.Add(this, [&](float) { ++successes; });
    player->Honking();
    EXPECT_FALSE(first->isHappy);
    EXPECT_FALSE(second->isHappy) << "only the first group is considered";
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(audio().CountStarted("Par_1"), 1);
}

}  // namespace
