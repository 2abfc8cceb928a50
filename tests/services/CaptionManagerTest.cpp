// Captions of the sounds that carry information, in a run.
#include "world/RunFixture.h"

#include "driving/UIManager.h"
#include "host/Runtime.h"
#include "services/CaptionManager.h"
#include "services/LocalizationManager.h"
#include "world/KidManager.h"

namespace {

// Plays a run through the run fixture and compares the caption texts on show after a kid spawns, a
// success event is raised, the bus's health drops low and the rush clock nears its end. The tests
// move time on in frames of 1/60 s, so a caption's expiry is reached by stepping the runtime, not
// by waiting.
class CaptionManagerTest : public worldtest::RunFixture {
protected:
    CaptionManager& captions() {
        host::GameObject* g = rt->Find("Captions");
        EXPECT_NE(g, nullptr);
        return *g->GetComponent<CaptionManager>();
    }
    // The whole text must match, so a caption left in the wrong language counts as not shown.
    bool Showing(const std::string& text) {
        for (const std::string& s : captions().Shown())
            if (s == text) return true;
        return false;
    }
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60.0f); ++i) rt->Step(1.0f / 60.0f);
    }
};

TEST_F(CaptionManagerTest, KidsTheHornAndTheFuelAreShownInThePlayersLanguageAndGoAgain) {
    StartRun("captions", 5, eGameMode::FUEL);
    prefs().SetInt("Captions", 1);
    LocalizationManager::SetLocalization(LocalizationManager::kEnglish);
    KidManager::Instance->SpawnKid();
    rt->Step(1.0f / 60.0f);
    EXPECT_TRUE(Showing("Kids waiting: sound the horn"));
    PlayerController::onSuccessParapap.Raise(1.0f);
    EXPECT_TRUE(Showing("The kids cheer!"));

    LocalizationManager::SetLocalization(LocalizationManager::kIndonesian);
    // The cheer is not raised again after the switch: the caption already on show has to change
    // its language by the next frame.
    rt->Step(1.0f / 60.0f);
    EXPECT_TRUE(Showing("Anak-anak bersorak!"));

    PlayerController& bus = *PlayerController::_Instance;
    bus.health = bus.maxHealth * 0.2f;
    rt->Step(1.0f / 60.0f);
    EXPECT_TRUE(Showing("Bensin hampir habis: ambil drum"));
    EXPECT_LE(captions().Shown().size(), 3u);

    Seconds(CaptionManager::kShowSeconds + 0.5f);
    EXPECT_TRUE(captions().Shown().empty()) << "each caption goes after a few seconds";
    Seconds(1.0f);
    EXPECT_TRUE(captions().Shown().empty()) << "the fuel stays low, and is told once";
}

TEST_F(CaptionManagerTest, TheRushClocksLastSecondsAndNothingWhileCaptionsAreOff) {
    StartRun("clock", 6, eGameMode::RUSH);
    KidManager::Instance->SpawnKid();
    rt->Step(1.0f / 60.0f);
    // The same spawn shows a caption in the test above, so the empty list comes from the setting.
    EXPECT_TRUE(captions().Shown().empty()) << "captions are off by default";

    prefs().SetInt("Captions", 1);
    LocalizationManager::SetLocalization(LocalizationManager::kEnglish);
    // the clock runs down to its last seconds
    for (int i = 0; i < 60 * 90 && UIManager::Instance->TimeLeft() > CaptionManager::kClockLast - 0.5f; ++i)
        rt->Step(1.0f / 60.0f);
    // The loop stops half a second below kClockLast, when the caption is due. Its cap of 5400
    // frames, 90 s of play, makes a clock that never runs down fail here instead of hanging.
    EXPECT_TRUE(Showing("10 seconds left"));
}

}  // namespace
