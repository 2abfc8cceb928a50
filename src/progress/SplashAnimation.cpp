/*
 * Drives the splash from elapsed time and load progress, and asks the splash manager for the menu
 * when the time is up or a key is pressed.
 */
#include "progress/SplashAnimation.h"

#include "host/Runtime.h"
#include "progress/SplashManager.h"

#include <algorithm>
#include <cmath>

void SplashAnimation::Update() {
    elapsed_ += host::Time::deltaTime();
    const float t = std::clamp(elapsed_ / duration, 0.0f, 1.0f);
    if (logo) {
        const float grow = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);  // ease out
        // Full size comes early: at t = 0.5 grow is 0.875, and times 1.15 it is capped at 1.
        logo->transform().localScale = glm::vec3(0.7f + 0.3f * std::min(grow * 1.15f, 1.0f));
    }
    // Progress waits at 0.9, so dividing by it lets the bar fill completely.
    if (progressFill && splash) progressFill->fillAmount = std::min(t, splash->Progress() / 0.9f);
    if (hint) hint->color.a = 0.45f + 0.35f * std::sin(elapsed_ * 4.0f);
    // any key but the shortcuts that work in every scene (sound, music, the overlay)
    const host::Input& input = host::Runtime::Current().input;
    const bool shortcut = input.GetKeyDown("M") || input.GetKeyDown("N") || input.GetKeyDown("F3");
    const bool key = input.AnyKeyDown() && !shortcut;
    if ((t >= 1.0f || key) && splash) splash->LoadScene();
}
