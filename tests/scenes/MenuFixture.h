#pragma once
// The menu scene in a fresh runtime (private folders, fixed seed, every static reset):
// buttons are tapped by name through the same routing as a player's finger.
#include "driving/DrivingFixture.h"
#include "common/GameStatics.h"

#include "app/RunSetup.h"
#include "host/AudioRecording.h"
#include "host/Audio.h"
#include "progress/UIMenuManager.h"
#include "scenes/MenuScene.h"
#include "scenes/SceneIds.h"
#include "scenes/StartScene.h"
#include "services/MemoryManager.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace menu_test {

class MenuTest : public driving_test::DrivingTest {
protected:
    void SetUp() override {
        DrivingTest::SetUp();
        testcommon::ResetGameStatics();
    }
    void TearDown() override {
        target_.reset();
        DrivingTest::TearDown();
        testcommon::ResetGameStatics();
    }

    // The garage, as the game opens it. The first time also dismisses the what's-new popup
    // unless `keepNews`.
    void Open(bool keepNews = false) {
        if (!rt->HasScene(scenes::kMenuSceneName)) scenes::RegisterScenes(*rt);
        rt->LoadScene(scenes::kMenuSceneName);
        target_ = std::make_unique<app::SceneTarget>(*rt);
        Frames(2);
        if (!keepNews && Find("WhatsNewPopup")->activeSelf()) Tap("whats-new-ok");
        audio().ClearHistory();
    }
    // A new process on the same folders (the clock as given, or as it was).
    void Restart(std::optional<std::chrono::system_clock::time_point> clock = std::nullopt) {
        target_.reset();
        const auto now = rt->Now();
        rt.reset();
        testcommon::ResetGameStatics();
        host::Runtime::Options o = scratch->Options(7);
        o.clock = clock ? *clock : now;
        rt = std::make_unique<host::Runtime>(o);
    }
    void Tap(const std::string& name) {
        ASSERT_EQ(Target().TapChecked(name), "") << name;
        Frames(1);
    }
    std::string TapFails(const std::string& name) { return Target().TapChecked(name); }
    app::SceneTarget& Target() {
        if (!target_) target_ = std::make_unique<app::SceneTarget>(*rt);
        return *target_;
    }
    // A key down for a frame, then up for a frame, as a player types it.
    void Key(const char* k) {
        rt->input.PressKey(k);
        Frames(1);
        rt->input.ReleaseKey(k);
        Frames(1);
    }
    void Back() {
        rt->input.PressKey("Escape");
        rt->input.ReleaseKey("Escape");
        Frames(1);
    }

    UIMenuManager& garage() { return *UIMenuManager::Instance; }
    int Balance() { return MemoryManager::Instance->Coin(); }
    void SetBalance(int coins) { MemoryManager::Instance->GetMoney(coins - Balance()); }
    host::GameObject* Find(const std::string& name) {
        host::GameObject* found = nullptr;
        rt->ForEachLiveRoot([&](host::GameObject* root) {
            if (!found) found = FindIn(root, name);
        });
        return found;
    }
    bool Shown(const std::string& name) {
        host::GameObject* g = Find(name);
        return g && g->activeInHierarchy();
    }
    host::RecordingBackend& audio() { return *rt->audio().recording(); }
    std::vector<std::string> Played() {
        std::vector<std::string> out;
        for (const auto& s : audio().history()) out.push_back(s.name);
        return out;
    }
    // The record as it is on disk now.
    GameData Saved() {
        std::optional<GameData> d = SaveLoad::ReadFile(dir / "data" / SaveLoad::filename);
        EXPECT_TRUE(d.has_value());
        return d ? *d : GameData{};
    }

private:
    static host::GameObject* FindIn(host::GameObject* g, const std::string& name) {
        if (g->name == name) return g;
        for (const auto& c : g->children())
            if (host::GameObject* f = FindIn(c.get(), name)) return f;
        return nullptr;
    }
    std::unique_ptr<app::SceneTarget> target_;
};

}  // namespace menu_test
