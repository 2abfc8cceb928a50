/*
 * Decides every frame from hover and focus whether the tip shows; disabling hides it, as no update
 * would then do so.
 */
#include "progress/ButtonTooltip.h"

#include "host/Runtime.h"
#include "host/Ui.h"

void ButtonTooltip::Awake() {
    if (!btn) btn = GetComponent<host::Button>();
}

void ButtonTooltip::Update() {
    if (!tip || !btn) return;
    host::Runtime& rt = host::Runtime::Current();
    // Focus counts only after non-pointer input, so a button that keeps the focus after a mouse
    // click does not hold its tip open.
    const bool focused = rt.input.lastDevice != host::InputDevice::Pointer && rt.ui().FocusedButton() == btn.get();
    const bool shown = focused || rt.ui().IsHovered(gameObject());
    if (tip->activeSelf() != shown) tip->SetActive(shown);
}

void ButtonTooltip::OnDisable() {
    if (tip) tip->SetActive(false);
}
