#pragma once
// A fresh runtime (private data and config directories, fixed seed) with every game
// static reset before and after each test.
#include "common/GameStatics.h"
#include "common/ScratchRuntime.h"
#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/ScoreManager.h"
#include "driving/UIManager.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "scenes/RunScene.h"
#include "services/AdMobController.h"
#include "services/save/SaveLoad.h"
#include "world/GameManager.h"
#include "world/KidManager.h"
#include "world/TutorialManager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

namespace driving_test {

class DrivingTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = std::make_unique<testcommon::ScratchDir>("parapap-driving");
        dir = scratch->dir;
        testcommon::ResetGameStatics();
        rt = std::make_unique<host::Runtime>(scratch->Options(7));
    }
    void TearDown() override {
        rt.reset();
        testcommon::ResetGameStatics();
        scratch.reset();
    }

    host::PrefStore& prefs() { return rt->prefs(); }
    // One physics step (and its frame) of exactly the fixed step length.
    void PhysicsStep() { rt->Step(rt->fixedDeltaTime); }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) rt->Step(dt);
    }
    void Seconds(float s, float dt = 1.0f / 60.0f) { Frames(static_cast<int>(s / dt + 0.5f), dt); }

    std::unique_ptr<testcommon::ScratchDir> scratch;
    std::filesystem::path dir;
    std::unique_ptr<host::Runtime> rt;
};

}  // namespace driving_test
