#pragma once
// Buttons switch scenes by build number or end the application through this component.
#include "host/Object.h"

class SceneNavigationManager : public host::Behaviour<SceneNavigationManager> {
public:
    // Replaces the current scene with scene number `index` (at the end of this frame).
    void LoadScene(int index);
    // Ends the application.
    void Quit();
};
