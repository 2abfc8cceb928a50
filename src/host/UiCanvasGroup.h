#pragma once
#include "host/Object.h"

namespace host {

// Fades and gates everything below it. Effective alpha multiplies down the tree; a group
// that does not block raycasts lets presses through to whatever lies beneath; a group that
// is not interactable makes the buttons below it swallow presses without acting.
class CanvasGroup : public Behaviour<CanvasGroup> {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace host
