/*
 * Tests built on this fixture reach the game through rt, a plain pointer into scratch that is
 * valid only from SetUp to TearDown.
 */
#pragma once
// A fresh runtime with the settings' statics reset before and after each test.
#include "common/ScratchRuntime.h"
#include "common/GameStatics.h"
#include "host/PrefStore.h"
#include "services/AudioManager.h"
#include "services/LocalizationManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace servicestest {

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testcommon::ResetGameStatics();
        scratch = std::make_unique<testcommon::ScratchRuntime>("parapap-services", 3);
        rt = scratch->rt.get();
    }
    void TearDown() override {
        // The runtime is destroyed first, so nothing its objects do while going away can touch
        // statics already reset.
        scratch.reset();
        testcommon::ResetGameStatics();
    }
    host::PrefStore& prefs() { return rt->prefs(); }

    std::unique_ptr<testcommon::ScratchRuntime> scratch;
    host::Runtime* rt = nullptr;
};

}  // namespace servicestest
