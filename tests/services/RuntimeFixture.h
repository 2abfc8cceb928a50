/*
 * Builds a new runtime for each test, after clearing the static language and audio settings, which
 * would otherwise outlive the runtime that used them.
 */
#pragma once
// A fresh runtime with the settings' statics reset before and after each test.
#include "common/ScratchRuntime.h"
#include "host/PrefStore.h"
#include "services/AudioManager.h"
#include "services/LocalizationManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace servicestest {

inline void ResetSettingsStatics() {
    LocalizationManager::ResetStatics();
    AudioManager::ResetStatics();
}

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettingsStatics();
        scratch = std::make_unique<testcommon::ScratchRuntime>("parapap-services", 3);
        rt = scratch->rt.get();
    }
    void TearDown() override {
        // The runtime goes first, so whatever its objects do to the settings while being destroyed
        // is cleared afterwards; rt must not be used from here on.
        scratch.reset();
        ResetSettingsStatics();
    }
    host::PrefStore& prefs() { return rt->prefs(); }

    std::unique_ptr<testcommon::ScratchRuntime> scratch;
    host::Runtime* rt = nullptr;
};

}  // namespace servicestest
