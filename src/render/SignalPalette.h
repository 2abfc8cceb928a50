#pragma once
// The colours the interface tells states by, in one place: the standard palette (green for
// full and done, red for low) and the colour-blind safe one (sky blue and orange, which
// stay apart for protan, deutan and tritan eyes). The UI renderer draws every graphic
// tagged with a host::UiSignal, the focus ring and the animations' flashes in the
// player's palette; a graphic without a signal keeps its own colour.
#include "host/UiSignal.h"

#include <glm/glm.hpp>

namespace render {

struct SignalPalette {
    glm::vec3 full;       // a meter above its low share
    glm::vec3 low;        // a meter at or below it, and the flash of its low and crash states
    glm::vec3 refill;     // the flash of a meter filling up
    glm::vec3 chosen;     // the frame and badge of the chosen item
    glm::vec3 done;       // a finished mark
    glm::vec3 go;         // a button that goes ahead
    glm::vec3 focus;      // the ring and corners round the button the keys would press
    glm::vec3 focusGlow;  // the soft glow under that ring
};

const SignalPalette& PaletteOf(host::UiPalette palette);

// The colour a graphic is drawn in: its own for UiSignal::None, else the palette's, with
// the graphic's own alpha. `fill` and `lowShare` pick a meter's state.
glm::vec4 SignalColour(const SignalPalette& palette, host::UiSignal signal, glm::vec4 own, float fill, float lowShare);

// Whether a meter at this fill shows its low state.
inline bool MeterLow(float fill, float lowShare) { return lowShare > 0.0f && fill <= lowShare + 1e-4f; }

}  // namespace render
