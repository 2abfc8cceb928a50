#pragma once
// A marker of new content on a button (`newGO`), shown until the button is first clicked;
// the click is remembered under `prefsKey`, so the marker never comes back.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <string>

class ButtonNew : public host::Behaviour<ButtonNew> {
public:
    host::Ref<host::Button> btn;
    std::string prefsKey;
    host::Ref<host::GameObject> newGO;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;  // drops every run-time listener of the button
};

// The marker rule ButtonNew and PrefBasedElement share: unless `prefsKey` is set, show
// `marker` and hide it for good (storing `prefsKey` = 1) at the first click of `btn`.
void ShowNewMarker(const void* owner, host::Button* btn, const std::string& prefsKey, host::GameObject* marker);
