#pragma once
// A fresh runtime in temporary config and data directories, with every game static reset.
#include "common/GameStatics.h"
#include "common/ScratchRuntime.h"
#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/ScoreManager.h"
#include "driving/UIManager.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "progress/RunStatistics.h"
#include "scenes/WorldBuilder.h"
#include "services/AdMobController.h"
#include "services/GameServices.h"
#include "services/save/SaveLoad.h"
#include "world/GameManager.h"
#include "world/KidManager.h"
#include "world/ObjectPool.h"
#include "world/RoadManager.h"
#include "world/TutorialManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace worldtest {

class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        host::Log::SetEcho(false);
        host::Log::Clear();
        testcommon::ResetGameStatics();
        scratch_ = std::make_unique<testcommon::ScratchDir>("parapap-world");
        dir_ = scratch_->dir;
        rt = std::make_unique<host::Runtime>(scratch_->Options(12345));
    }
    void TearDown() override {
        rt.reset();
        testcommon::ResetGameStatics();
        scratch_.reset();
    }
    host::PrefStore& prefs() { return rt->prefs(); }

    // A player's bus whose speed reads `speed` at every read (its motion step is off, so
    // it stays where the test puts it).
    PlayerController* MakeBus(int speed, glm::vec3 at = glm::vec3(0.0f)) {
        host::BuildScope build;
        host::GameObject* bus = rt->CreateObject("Bus");
        bus->tag = "Player";
        bus->transform().localPosition = at;
        car = bus->AddComponent<CarControl>();
        SetSpeed(speed);
        car->SetEnabled(false);
        bus->AddComponent<host::Rigidbody>();
        player = bus->AddComponent<PlayerController>();
        return player;
    }
    void SetSpeed(int speed) {
        car->minSpeed = car->maxSpeed = speed;
        car->speed = static_cast<float>(speed);
    }

    // The run's statistics observer, counting from now (the run scene carries its own).
    RunStatistics& CountStatistics() {
        host::BuildScope build;
        return *rt->CreateObject("RunStatistics")->AddComponent<RunStatistics>();
    }

    CarControl* car = nullptr;
    PlayerController* player = nullptr;

    std::unique_ptr<testcommon::ScratchDir> scratch_;
    std::filesystem::path dir_;
    std::unique_ptr<host::Runtime> rt;
};

}  // namespace worldtest
