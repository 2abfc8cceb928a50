#pragma once
// A popup that takes every press and key while it is open. When it opens it comes to the
// front of its canvas, over every widget and over every popup opened before it, so its
// backdrop takes the presses meant for what lies beneath and its keyboard focus group is
// the open one; the back key presses its close button. Popups opened over one another
// stack: the newest is the top one, and closing it gives the one beneath the input again.
#include "host/Object.h"
#include "host/UiButton.h"

namespace host {

class UiModal : public Behaviour<UiModal> {
public:
    // What the back key presses while this is the top popup (none: the scene's own back
    // action stays).
    Ref<Button> closeButton;

    void OnEnable() override;
    void OnDisable() override;
    // Comes to the front the frame it opens (not while its parent is being switched on).
    void Update() override;

    // The open popup opened last, or null.
    static UiModal* Top();
    // Presses the top popup's close button; false when there is no top popup or it has no
    // usable close button.
    static bool CloseTop();

private:
    bool toFront_ = false;
};

}  // namespace host
