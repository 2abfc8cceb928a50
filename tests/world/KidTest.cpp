// The roadside kids: the spawn timer with pause and tutorial, placement, the horn's reach
// and speed test, the cheer, the disappointed sound played once, the sound switch, the
// "ParapapLimit" zone and reuse through a pool, and whole runs of the run scene.
#include "RunFixture.h"
#include "WorldFixture.h"
#include "host/Animator.h"
#include "host/AudioRecording.h"
#include "host/AudioSource.h"
#include "progress/RunStatistics.h"
#include "scenes/KidBuilder.h"
#include "driving/RunControls.h"
#include "scenes/RunScene.h"
#include "scenes/TrafficBuilder.h"
#include "services/AudioManager.h"
#include "world/AIManager.h"
#include "world/KidController.h"
#include "world/KidGroup.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// Sixty steps make one second of game time, so the tests write waits as seconds * 60.
constexpr float kFrame = 1.0f / 60.0f;

// The tests share one world per run: Make() builds it, Group() and MoveBus() set the distance
// between bus and group, and the recording audio backend, the animator triggers and the score show
// what happened. Gaps are set by moving objects directly rather than by driving, so a test knows
// them exactly.
class KidTest : public worldtest::WorldFixture {
protected:
    // A kid manager with the builder's three group templates and its spawn marker at z = 300,
    // the score's horn threshold at 20, and a bus at z = 0 whose speed reads `speed`.
    void Make(int speed = 50) {
        MakeBus(speed);
        host::BuildScope build;
        auto* score = rt->CreateObject("ScoreManager")->AddComponent<ScoreManager>();
        score->parapapSpeedThreshold = 20;
        // The component stays disabled. It is here for its threshold and its success count, which
        // the horn still raises.
        score->SetEnabled(false);
        manager = rt->CreateObject("KidManager")->AddComponent<KidManager>();
        // The templates get 3, 4 and 5 children, so the size of a placed group tells which
        // template it was copied from.
        for (int i = 0; i < 3; ++i)
            manager->groupTemplates.emplace_back(scenes::BuildKidGroupTemplate(*rt, tuning, 3 + i, i));
        marker = rt->CreateObject("KidSpawn");
        marker->transform().localPosition = {0.0f, 0.0f, 300.0f};
        manager->spawnTransform = marker;
    }
    // One group placed by the manager, then moved to `z` along the road.
    KidGroup* Group(float z) {
        // Needs templates and a marker, since SpawnKid() places nothing without them and back()
        // would then read an empty list. Only z is overwritten: the side and the template stay as
        // drawn, so tests ask the group for its size. The list keeps the order of the calls, not
        // the order along the road.
        manager->SpawnKid();
        KidGroup* g = manager->groups.back().get();
        glm::vec3 p = g->transform().position();
        p.z = z;
        g->transform().SetPosition(p);
        return g;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt->Step(kFrame);
    }
    void MoveBus(float z) { player->transform().SetPosition({0.0f, 0.0f, z}); }
    host::RecordingBackend& audio() { return *rt->audio().recording(); }
    // A child counts only when its trigger was set exactly once. A second cheer would raise the
    // count to 2 and drop the child from the result, so comparing with kids.size() catches both a
    // missed child and a repeated cheer.
    static int HappyKids(const KidGroup& g) {
        int n = 0;
        for (const auto& kid : g.kids)
            if (kid && kid->anim && kid->anim->TriggerCount(KidController::kHappyTrigger) == 1) ++n;
        return n;
    }
    // Returns -1 without a score manager, so a missing one can't pass for a count of 0.
    static int Successes() { return ScoreManager::_Instance ? ScoreManager::_Instance->successParapap : -1; }

    scenes::KidTuning tuning;
    KidManager* manager = nullptr;
    host::GameObject* marker = nullptr;
};

// ---------------------------------------------------------------- the spawn timer

TEST_F(KidTest, TimerPlacesAGroupEveryTenSecondsOfPlayOnly) {
    struct Case {
        const char* name;
        eGameState state;
        bool finishTut;
    };
    // Each case stops the timer for one reason alone: the first two by the game state with the
    // tutorial finished, the third by the unfinished tutorial while the state is playing.
    for (const Case& c : {Case{"paused", eGameState::STATE_PAUSE, true}, Case{"over", eGameState::STATE_OVER, true},
                          Case{"tutorial", eGameState::STATE_PLAYING, false}}) {
        SCOPED_TRACE(c.name);
        // The test framework ran SetUp() once before the body and runs TearDown() once after it,
        // so this order keeps the pairs balanced. Each case gets a new world, with no groups or
        // timer value left from the one before.
        TearDown();
        SetUp();
        Make();
        RunStatistics& stats = CountStatistics();
        // Four seconds of play bring the timer from 10 down to about 6, a value in mid-count that
        // a reset or a continued countdown would visibly change.
        Frames(4 * 60);
        const float before = manager->spawnCD;
        EXPECT_NEAR(before, 6.0f, 0.01f);

        UIManager::GameState = c.state;
        TutorialManager::finishTut = c.finishTut;
        Frames(30 * 60);
        EXPECT_TRUE(manager->groups.empty());
        EXPECT_FLOAT_EQ(manager->spawnCD, before) << "the timer keeps its value";

        // play again: the group comes once the 10 s of play are full, not earlier
        UIManager::GameState = eGameState::STATE_PLAYING;
        TutorialManager::finishTut = true;
        // With 6 s left this runs about 354 frames, or 5.9 s, and the next 12 frames end at about
        // 6.1 s. The group must therefore appear within 0.1 s of the due time, and the six frames
        // on either side absorb rounding in the summed frame times.
        Frames(static_cast<int>(before * 60.0f) - 6);
        EXPECT_TRUE(manager->groups.empty());
        Frames(12);
        ASSERT_EQ(manager->groups.size(), 1u);
        EXPECT_EQ(stats.kidGroups, 1);
        EXPECT_NEAR(manager->spawnCD, 10.0f, 0.2f);

        // Ten more seconds end about 16.1 s after play resumed, just past the second due time at
        // 16 s.
        Frames(10 * 60);
        EXPECT_EQ(manager->groups.size(), 2u) << "and every 10 s after";
        EXPECT_EQ(stats.kidGroups, 2);
    }
}

TEST_F(KidTest, SpawnKidPlacesGroupsAtEitherRoadsideFacingTheBus) {
    RunStatistics& stats = CountStatistics();
    Make();
    Frames(1);
    // The sets collect the distinct x values and group sizes, so two entries mean both sides were
    // used and three mean that each template was.
    std::set<float> sides;
    std::set<size_t> sizes;
    std::vector<KidGroup*> placed;
    // Side and template are drawn at random, so the loop is long enough that missing one of two
    // sides or one of three templates by chance is very unlikely.
    for (int i = 0; i < 40; ++i) {
        // Moving the marker before each call, from 300 up to 690, shows that SpawnKid() reads its
        // position at the time of the call.
        marker->transform().localPosition.z = 300.0f + 10.0f * static_cast<float>(i);
        manager->SpawnKid();
        ASSERT_EQ(manager->groups.size(), static_cast<size_t>(i + 1));
        KidGroup* g = manager->groups.back().get();
        placed.push_back(g);
        const glm::vec3 p = g->transform().position();
        EXPECT_FLOAT_EQ(p.z, marker->transform().localPosition.z);
        EXPECT_FLOAT_EQ(p.y, 0.0f);
        EXPECT_FLOAT_EQ(std::fabs(p.x), KidManager::kRoadsideX);
        sides.insert(p.x);
        sizes.insert(g->kids.size());
        // turned half round: its forward points back along the road, at the oncoming bus
        EXPECT_NEAR(g->transform().forward().z, -1.0f, 1e-4f);
    }
    EXPECT_EQ(sides.size(), 2u) << "both roadsides";
    EXPECT_EQ(sizes, (std::set<size_t>{3u, 4u, 5u})) << "every template is drawn";
    for (size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(manager->groups[i].get(), placed[i]) << "oldest first";
    EXPECT_EQ(stats.kidGroups, 40);

    // a fresh group waits: not happy, its call looping at full volume
    KidGroup* g = placed.back();
    EXPECT_FALSE(g->isHappy);
    ASSERT_TRUE(g->audio);
    EXPECT_EQ(g->audio->clip, "KidsWait");
    EXPECT_TRUE(g->audio->loop);
    EXPECT_FLOAT_EQ(g->audio->volume, 1.0f);
    EXPECT_TRUE(g->audio->isPlaying());
}

// The observer counts only while it lives: one that is gone hears nothing, and the next
// (the next run's) starts from zero.
TEST_F(KidTest, TheStatisticsObserverCountsWhileItLivesAndTheNextStartsAtZero) {
    Make();
    Frames(1);
    RunStatistics& first = CountStatistics();
    manager->SpawnKid();
    EXPECT_EQ(first.kidGroups, 1);
    EXPECT_EQ(RunStatistics::Instance.get(), &first);
    // The frame after Destroy lets the removal finish before the checks. From here on `first`
    // refers to an object that is gone and must not be used.
    host::Destroy(first.gameObject());
    Frames(1);
    EXPECT_EQ(RunStatistics::Instance.get(), nullptr);
    EXPECT_FALSE(KidManager::onSpawnGroup.HasListeners());
    manager->SpawnKid();  // nobody counts, nothing breaks
    RunStatistics& next = CountStatistics();
    EXPECT_EQ(next.kidGroups, 0);
    // The manager has now placed three groups but the new observer reports one, so the count comes
    // from the spawn event and not from the length of the list.
    manager->SpawnKid();
    EXPECT_EQ(next.kidGroups, 1);
}

TEST_F(KidTest, SpawnKidWithoutTemplatesOrMarkerPlacesNothing) {
    RunStatistics& stats = CountStatistics();
    Make();
    // The first call has templates but no marker, the second a marker but no templates. Either one
    // missing is enough to place nothing and to leave the count alone.
    manager->spawnTransform.reset();
    manager->SpawnKid();
    manager->spawnTransform = marker;
    manager->groupTemplates.clear();
    manager->SpawnKid();
    EXPECT_TRUE(manager->groups.empty());
    EXPECT_EQ(stats.kidGroups, 0);
}

// ---------------------------------------------------------------- the horn

TEST_F(KidTest, HornPleasesTheFirstGroupStrictlyBetween5And200AheadAtSpeed) {
    struct Case {
        float ahead;
        int speed;
        bool pleased;
    };
    // Both distance limits are exclusive, as 5.0 and 200.0 fail while 5.1 and 199.9 pass. The
    // speed must be above the threshold of 20 from Make(): 20 fails and 21 passes.
    for (const Case& c : {Case{4.9f, 50, false}, Case{5.0f, 50, false}, Case{5.1f, 50, true}, Case{120.0f, 50, true},
                          Case{199.9f, 50, true}, Case{200.0f, 50, false}, Case{250.0f, 50, false},
                          Case{-10.0f, 50, false}, Case{50.0f, 20, false}, Case{50.0f, 21, true}}) {
        SCOPED_TRACE("ahead " + std::to_string(c.ahead) + " speed " + std::to_string(c.speed));
        TearDown();
        SetUp();
        Make(c.speed);
        Frames(1);
        // With the bus at 1000 a group 5.1 ahead stands at 1005.1, so a test of the group's own z
        // instead of the gap would fail. Floats at this size are off by less than 0.0001, far
        // below the 0.1 between neighbouring cases.
        MoveBus(1000.0f);
        KidGroup* g = Group(1000.0f + c.ahead);
        int raised = 0;
        // Counts only events that carry the value 1. The event is static and outlives the loop
        // pass, while the handler holds a reference to the local `raised`, so it has to be removed
        // before the pass ends.
        PlayerController::onSuccessParapap.Add(this, [&](float v) { raised += v == 1.0f; });
        // Clears the sounds started while the group was placed, leaving only what the horn sets
        // off.
        audio().ClearHistory();
        player->Honking();
        EXPECT_EQ(g->isHappy, c.pleased);
        EXPECT_EQ(raised, c.pleased ? 1 : 0);
        EXPECT_EQ(Successes(), c.pleased ? 1 : 0);
        EXPECT_EQ(HappyKids(*g), c.pleased ? static_cast<int>(g->kids.size()) : 0);
        EXPECT_EQ(audio().CountStarted("KidsCheer"), c.pleased ? 1 : 0);
        PlayerController::onSuccessParapap.Remove(this);
    }
}

TEST_F(KidTest, CheerPlaysOnceAtEightTenthsAndAPleasedGroupIsNotPleasedAgain) {
    Make();
    Frames(1);
    KidGroup* g = Group(100.0f);
    player->Honking();
    ASSERT_TRUE(g->isHappy);
    EXPECT_EQ(g->audio->clip, "KidsCheer");
    EXPECT_FALSE(g->audio->loop);
    EXPECT_FLOAT_EQ(g->audio->volume, 0.8f);
    const host::RecordingBackend::Started* last = audio().LastStarted();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->name, "KidsCheer");
    EXPECT_TRUE(last->source);

    // The second horn comes with the bus and the group unmoved, so range and speed still fit and
    // only the group's happy state can hold it back. Score, sound and triggers are checked
    // separately because each could repeat without the others.
    player->Honking();
    EXPECT_EQ(Successes(), 1);
    EXPECT_EQ(audio().CountStarted("KidsCheer"), 1);
    EXPECT_EQ(HappyKids(*g), static_cast<int>(g->kids.size())) << "each child's trigger set once";
}

TEST_F(KidTest, AGroupStillListedBehindTheBusBlocksTheGroupsAfterIt) {
    Make();
    Frames(1);
    // Placed first, so it heads the list. The horn looks at the head alone: at 30 behind it is out
    // of range, and the group 100 ahead is not tried although it would qualify.
    KidGroup* behind = Group(-30.0f);
    KidGroup* ahead = Group(100.0f);
    player->Honking();
    EXPECT_FALSE(ahead->isHappy);
    EXPECT_EQ(Successes(), 0);

    // The list drops the group at once, without a frame in between, and `behind` must not be used
    // afterwards.
    rt->DestroyImmediate(behind->gameObject());  // removed: it leaves the list
    ASSERT_EQ(manager->groups.size(), 1u);
    player->Honking();
    EXPECT_TRUE(ahead->isHappy);
}

// ---------------------------------------------------------------- the disappointed sound

TEST_F(KidTest, DisappointedSoundPlaysOnceWhenTheBusReachesAGroupItDidNotPlease) {
    Make();
    Frames(1);
    // No limit zone is built in this test, so both groups stay alive and listed after the bus has
    // passed, and the pointers remain good for the checks at the end.
    KidGroup* pleased = Group(100.0f);
    KidGroup* missed = Group(130.0f);
    Frames(5);
    EXPECT_EQ(audio().CountStarted("KidsSad"), 0) << "still far ahead";

    // The bus moves one unit per frame. Steps of 1.0 are exact in a float, so the comparisons with
    // 50, 124 and 126 hit. At 50 the first group is 50 ahead and is the one that gets pleased. The
    // check at 124 comes after the bus has passed it, so it also shows that a pleased group stays
    // quiet.
    for (float z = 0.0f; z <= 200.0f; z += 1.0f) {  // drive past both, pleasing the first
        MoveBus(z);
        if (z == 50.0f) player->Honking();
        Frames(1);
        if (z == 124.0f) {
            EXPECT_EQ(audio().CountStarted("KidsSad"), 0) << "6 units ahead";
        } else if (z == 126.0f) {
            EXPECT_EQ(audio().CountStarted("KidsSad"), 1) << "4 units ahead";
        }
    }
    EXPECT_TRUE(pleased->isHappy);
    EXPECT_FALSE(missed->isHappy);
    EXPECT_EQ(audio().CountStarted("KidsSad"), 1) << "once, and never for the pleased group";
    EXPECT_EQ(missed->audio->clip, "KidsSad");
    EXPECT_FALSE(missed->audio->loop);
    EXPECT_EQ(pleased->audio->clip, "KidsCheer");
}

// ---------------------------------------------------------------- the sound switch

TEST_F(KidTest, SoundOffSilencesCallAndCheerAndSwitchingOnRestoresFullVolume) {
    // Set before any group exists, so the groups start out with the sound off.
    prefs().SetInt("Sound", 0);
    Make();
    Frames(1);
    KidGroup* a = Group(100.0f);
    KidGroup* b = Group(400.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(a->audio->volume, 0.0f);
    const host::RecordingBackend::Playing* call = audio().FindPlaying("KidsWait");
    ASSERT_NE(call, nullptr) << "the call runs silent";
    EXPECT_FLOAT_EQ(call->gain, 0.0f);

    player->Honking();
    ASSERT_TRUE(a->isHappy);
    EXPECT_FLOAT_EQ(a->audio->volume, 0.0f) << "0 x 0.8";

    AudioManager::ToggleSound();  // the player switches the sound on: every live group hears it
    EXPECT_EQ(prefs().GetInt("Sound", -1), 1);
    // Switching on sets the full 1.0 even for the pleased group, not the 0.8 its cheer would have
    // had.
    EXPECT_FLOAT_EQ(a->audio->volume, 1.0f);
    EXPECT_FLOAT_EQ(b->audio->volume, 1.0f);
    Frames(1);
    // The first group has changed to its cheer, so the call found here is that of the second one,
    // 400 ahead. Its gain is only required to be above 0.
    const host::RecordingBackend::Playing* heard = audio().FindPlaying("KidsWait");
    ASSERT_NE(heard, nullptr);
    EXPECT_GT(heard->gain, 0.0f);
    AudioManager::ToggleSound();  // and off again
    EXPECT_FLOAT_EQ(a->audio->volume, 0.0f);
    EXPECT_FLOAT_EQ(b->audio->volume, 0.0f);
}

// ---------------------------------------------------------------- removal and pooling

TEST_F(KidTest, ParapapLimitBehindTheBusRemovesThePassedGroupsAndOnlyThem) {
    Make();
    const scenes::Kids kids = scenes::BuildKids(*rt, player->gameObject(), manager, tuning);
    ASSERT_NE(kids.limit, nullptr);
    EXPECT_EQ(kids.limit->tag, "ParapapLimit");
    Frames(1);
    KidGroup* first = Group(60.0f);
    KidGroup* second = Group(90.0f);
    // The zone destroys groups, and a raw pointer can't tell whether its object still exists.
    // These references turn false when it doesn't.
    const host::Ref<KidGroup> firstRef(first), secondRef(second);
    // Goes on from where the bus stands, one unit per step, so that the zone carried along meets
    // each group in some step instead of jumping over it.
    auto drive = [&](float to) {
        for (float z = player->transform().position().z; z <= to; z += 1.0f) {
            MoveBus(z);
            rt->Step(0.02f);
        }
    };
    drive(60.0f);
    EXPECT_TRUE(firstRef) << "the bus beside it: it stays";
    // At the end of this drive the bus position plus limitOffsetZ is 66: 6 units past the first
    // group at 60 and 24 short of the second at 90.
    drive(60.0f - tuning.limitOffsetZ + 6.0f);
    EXPECT_FALSE(firstRef) << "the zone reached it";
    ASSERT_TRUE(secondRef);
    ASSERT_EQ(manager->groups.size(), 1u);
    EXPECT_EQ(manager->groups.front().get(), second);
}

TEST_F(KidTest, AGroupTakenBackFromAPoolWaitsAfreshAtTheEndOfTheList) {
    Make();
    Frames(1);
    KidGroup* prefab = manager->groupTemplates[0].get();
    // With a single template left, the draw can't pick another one, so the next spawn must go to
    // the pool made for this prefab.
    manager->groupTemplates = {host::Ref<KidGroup>(prefab)};
    ObjectPool::CreatePool(prefab);
    KidGroup* g = Group(100.0f);
    // The group is pleased before it goes back, so its happy flag, clip and loop setting all
    // differ from those of a waiting group and have to be reset on reuse.
    player->Honking();
    ASSERT_TRUE(g->isHappy);
    // Placed before the recycling, while the pool has no copy to hand back, so it is a second
    // object. After the reuse it stands ahead of the returned group in the list.
    KidGroup* other = Group(300.0f);
    ObjectPool::Recycle(g);
    ASSERT_EQ(ObjectPool::Count(prefab), 1);
    ASSERT_EQ(manager->groups.size(), 1u);

    manager->SpawnKid();
    ASSERT_EQ(manager->groups.size(), 2u);
    EXPECT_EQ(manager->groups[0].get(), other);
    EXPECT_EQ(manager->groups[1].get(), g) << "the same copy, listed last";
    EXPECT_FALSE(g->isHappy);
    EXPECT_EQ(g->audio->clip, "KidsWait");
    EXPECT_TRUE(g->audio->loop);
    EXPECT_TRUE(g->audio->isPlaying());
    // The recorded start shows that the call was really begun again, not merely left set as the
    // clip.
    const host::RecordingBackend::Started* last = audio().LastStarted();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->name, "KidsWait");
}

// ---------------------------------------------------------------- whole runs

class KidRunTest : public worldtest::RunFixture {};

// Plays 58 s with the gas held and a horn tap for every other group. Each of the five groups must
// end in one of two ways, so three cheers and two disappointed sounds account for them all.
TEST_F(KidRunTest, RushRunPlacesAGroupEveryTenSecondsThatCheersToTheHornOrSoundsDisappointed) {
    StartRun("run", 7, eGameMode::RUSH);
    ASSERT_TRUE(KidManager::Instance);
    ASSERT_TRUE(RunControls::Find());
    KidManager& kids = *KidManager::Instance;
    EXPECT_EQ(kids.groupTemplates.size(), 3u);
    RunControls& controls = *RunControls::Find();
    ASSERT_TRUE(AIManager::Instance);
    AIManager::Instance->SetEnabled(false);  // an empty road: the bus keeps its speed
    controls.Hold("gas");

    // the horn for the 1st, 3rd and 5th group while it is 20 to 150 ahead; the others wait in vain
    std::vector<float> order;  // the groups by their place along the road
    size_t mostLive = 0;
    // Far enough back that the gap of 30 frames between taps is already met at frame 0.
    int lastTap = -100;
    // Long enough for the group due at 50 s to be met, and short of the sixth, due at 60 s.
    for (int frame = 0; frame < 58 * 60; ++frame) {
        rt->Step(kFrame);
        mostLive = std::max(mostLive, kids.groups.size());
        const KidGroup* g = kids.FirstGroup();
        const CarControl* bus = PlayerController::Car();
        if (!g || !bus) continue;
        const float z = g->transform().position().z;
        // A group is known by its z, which stays the same while it stands, so an exact comparison
        // finds it again. Its address would not do, as a later group could reuse it.
        if (std::find(order.begin(), order.end(), z) == order.end()) order.push_back(z);
        // Even places in the order, 0, 2 and 4, are the first, third and fifth group.
        const bool wanted = (std::find(order.begin(), order.end(), z) - order.begin()) % 2 == 0;
        const float ahead = z - bus->transform().position().z;
        // The window lies well inside the horn's limits of 5 and 200. The half second between taps
        // allows another try if one has no effect, and the happy flag ends the tries.
        if (wanted && !g->isHappy && ahead > 20.0f && ahead < 150.0f && frame - lastTap > 30) {
            controls.Tap("horn");
            lastTap = frame;
        }
    }
    EXPECT_EQ(RunStatistics::Instance->kidGroups, 5) << "at 10, 20, 30, 40 and 50 s";
    EXPECT_EQ(order.size(), 5u);
    EXPECT_LE(mostLive, 2u) << "passed groups are removed";
    host::RecordingBackend& audio = *rt->audio().recording();
    EXPECT_EQ(audio.CountStarted("KidsCheer"), 3);
    EXPECT_EQ(ScoreManager::_Instance->successParapap, 3);
    EXPECT_EQ(audio.CountStarted("KidsSad"), 2);
}

}  // namespace
