#pragma once
// The splash's animation: the name grows in, the bar fills with the load, and at the end
// the menu is let in. A key (any) lets it in at once; the full-screen button does for a tap.
#include "host/Object.h"
#include "host/UiWidgets.h"

class SplashManager;

class SplashAnimation : public host::Behaviour<SplashAnimation> {
public:
    host::Ref<SplashManager> splash;
    host::Ref<host::GameObject> logo;
    host::Ref<host::Image> progressFill;
    host::Ref<host::Text> hint;
    float duration = 1.6f;

    void Update() override;

private:
    float elapsed_ = 0.0f;
};
