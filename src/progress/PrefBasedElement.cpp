/*
 * Applies the shared marker rule on enable and clears the button on disable.
 */
#include "progress/PrefBasedElement.h"

#include "progress/ButtonNew.h"

void PrefBasedElement::OnEnable() { ShowNewMarker(this, btn.get(), prefsKey, go.get()); }

void PrefBasedElement::OnDisable() {
    if (host::Button* b = btn.get()) b->onClick.RemoveAllListeners();
}
