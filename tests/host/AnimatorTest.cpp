/*
 * Checks that an animator records what the game asks of it and derives its current state, motion
 * and state time from that. Play and SetTrigger add to a history and change the current state or
 * the trigger flags, while Runtime::Step moves the clock that stamps the records and advances the
 * state time. Copies keep the configured default state and motion table but drop what was played,
 * triggered or set.
 */
#include "host/Animator.h"
#include "host/Log.h"
#include "host/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace host;

namespace {

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetEcho(false); }
    // NewObject is not handed a runtime, yet rt.Step drives the objects it makes, so rt has to
    // exist before them.
    Runtime rt;
};

// The look the drawing side reads follows the state the game plays, through the game's own
// table; a copy (an object pool's clone) keeps the table.
TEST_F(AnimatorTest, TheLookOfAStateComesFromTheGamesTable) {
    auto* anim = NewObject("indicator")->AddComponent<Animator>();
    anim->defaultState = "Hide";
    anim->motions = {{"Hide", WidgetMotion::FadeOut}, {"Blink", WidgetMotion::Blink}};
    EXPECT_EQ(anim->currentMotion(), WidgetMotion::FadeOut);  // the first state
    anim->Play("Blink");
    EXPECT_EQ(anim->currentMotion(), WidgetMotion::Blink);
    // Without an entry in the table the motion is None, not that of the default state.
    anim->Play("Unnamed");
    EXPECT_EQ(anim->currentMotion(), WidgetMotion::None);
    // The copy is back at "Hide", so it shows FadeOut although the original is in "Unnamed".
    const Animator copy(*anim);
    EXPECT_EQ(copy.currentMotion(), WidgetMotion::FadeOut);
}

TEST_F(AnimatorTest, RecordsTriggersAndStatesInOrderWithTheirTimes) {
    auto* anim = NewObject("healthBar")->AddComponent<Animator>();
    anim->defaultState = "Idle";
    EXPECT_EQ(anim->currentState(), "Idle");

    rt.Step(0.5f);
    anim->Play("Blinking");
    anim->SetTrigger("trigBlink");
    rt.Step(0.25f);
    anim->Play("Refill");
    anim->SetTrigger("trigBlink");
    anim->ResetTrigger("trigBlink");

    using K = Animator::Record::Kind;
    const auto& h = anim->history();
    // An ASSERT, because the loop below runs to h.size() and would read past the five expected
    // entries if there were more.
    ASSERT_EQ(h.size(), 5u);
    const std::pair<K, std::string> expected[] = {{K::State, "Blinking"},
                                                  {K::Trigger, "trigBlink"},
                                                  {K::State, "Refill"},
                                                  {K::Trigger, "trigBlink"},
                                                  {K::ResetTrigger, "trigBlink"}};
    for (size_t i = 0; i < h.size(); ++i) {
        EXPECT_EQ(h[i].kind, expected[i].first) << i;
        EXPECT_EQ(h[i].name, expected[i].second) << i;
    }
    // Steps of 0.5 and 0.25 have exact binary values, so the times can be compared without a
    // tolerance.
    EXPECT_DOUBLE_EQ(h[0].time, 0.5);
    EXPECT_DOUBLE_EQ(h[2].time, 0.75);
    EXPECT_EQ(anim->currentState(), "Refill");
    EXPECT_EQ(anim->playCount(), 2);
    // Both SetTrigger calls count; the reset clears the flag but takes nothing off the count.
    EXPECT_EQ(anim->TriggerCount("trigBlink"), 2);
    EXPECT_FALSE(anim->IsTriggerSet("trigBlink"));  // reset

    anim->SetTrigger("trigHappy");
    EXPECT_TRUE(anim->IsTriggerSet("trigHappy"));
    EXPECT_TRUE(anim->ConsumeTrigger("trigHappy"));
    EXPECT_FALSE(anim->IsTriggerSet("trigHappy"));
    EXPECT_FALSE(anim->ConsumeTrigger("trigHappy"));
    anim->ClearHistory();
    EXPECT_TRUE(anim->history().empty());
}

TEST_F(AnimatorTest, StateTimeRunsWhileActiveAndRestartsWithEveryPlay) {
    auto* anim = NewObject("indicator")->AddComponent<Animator>();
    anim->Play("Blink");
    for (int i = 0; i < 3; ++i) rt.Step(0.1f);
    EXPECT_NEAR(anim->stateTime(), 0.3f, 1e-5f);

    anim->Play("Blink");  // the same state again starts over
    EXPECT_EQ(anim->stateTime(), 0.0f);
    anim->speed = 2.0f;
    rt.Step(0.1f);
    // 0.1 s at speed 2 adds 0.2.
    EXPECT_NEAR(anim->stateTime(), 0.2f, 1e-5f);

    anim->SetEnabled(false);  // a stopped animation holds its pose
    rt.Step(0.1f);
    anim->gameObject()->SetActive(false);
    anim->SetEnabled(true);
    rt.Step(0.1f);
    // Neither step counted: in the first the component was disabled, in the second its object was
    // inactive.
    EXPECT_NEAR(anim->stateTime(), 0.2f, 1e-5f);
    anim->gameObject()->SetActive(true);
    rt.Step(0.1f);
    // The time resumes from the held 0.2 and does not restart.
    EXPECT_NEAR(anim->stateTime(), 0.4f, 1e-5f);
}

TEST_F(AnimatorTest, ParametersAndCopies) {
    GameObject* kid = NewObject("kid");
    auto* anim = kid->AddComponent<Animator>();
    anim->defaultState = "Idle";
    // Parameters that were not set read as false, 0.0 and 0.
    EXPECT_FALSE(anim->GetBool("run"));
    EXPECT_EQ(anim->GetFloat("speed"), 0.0f);
    EXPECT_EQ(anim->GetInteger("lane"), 0);
    anim->SetBool("run", true);
    anim->SetFloat("speed", 1.5f);
    anim->SetInteger("lane", 3);
    EXPECT_TRUE(anim->GetBool("run"));
    EXPECT_EQ(anim->GetFloat("speed"), 1.5f);
    EXPECT_EQ(anim->GetInteger("lane"), 3);
    anim->Play("Happy");
    anim->SetTrigger("trigHappy");

    // a copy (a fresh kid from the pool) starts from its default state with nothing recorded
    auto* copy = Instantiate(*kid)->GetComponent<Animator>();
    EXPECT_EQ(copy->currentState(), "Idle");
    EXPECT_TRUE(copy->history().empty());
    EXPECT_FALSE(copy->IsTriggerSet("trigHappy"));
    EXPECT_FALSE(copy->GetBool("run"));
    EXPECT_EQ(anim->currentState(), "Happy");
}

}  // namespace
