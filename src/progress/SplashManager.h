#pragma once
// The splash scene's loader: the menu scene is loaded in the background while the splash
// plays, and takes over only when LoadScene() lets it.
#include "host/Object.h"
#include "host/Runtime.h"

#include <memory>

class SplashManager : public host::Behaviour<SplashManager> {
public:
    static constexpr const char* kMenuScene = "Menu";

    std::shared_ptr<host::AsyncLoad> asyncLoad;

    void Start() override;
    // Lets the preloaded menu scene replace the splash.
    void LoadScene();
    // 0..1: how far the background load is (0.9 while it waits for LoadScene()).
    float Progress() const { return asyncLoad ? asyncLoad->progress() : 0.0f; }

private:
    bool allowed_ = false;  // LoadScene() came before the load began
};
