/*
 * Reads each setting from the preferences at every call and maps unknown values to a valid choice;
 * only ApplyToInterface pushes values on, so it must run again after a change.
 */
#include "services/AccessibilityOptions.h"

#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/Ui.h"

namespace AccessibilityOptions {

namespace {
int Read(const char* key, int def) {
    host::Runtime* rt = host::Runtime::CurrentOrNull();
    return rt ? rt->prefs().GetInt(key, def) : def;
}
}  // namespace

GasMode Gas() {
    const int v = Read(kGasMode, 0);
    return v == 1 ? GasMode::Toggle : v == 2 ? GasMode::Automatic : GasMode::Hold;
}

bool Captions() { return Read(kCaptions, 0) != 0; }
bool ReduceMotion() { return Read(kReduceMotion, 0) != 0; }

// Cuts near the midpoints 112.5 and 137.5: a stored 120 gives 125, hence a text scale of 1.25.
int TextSize() {
    const int v = Read(kTextSize, 100);
    return v >= 138 ? 150 : v >= 113 ? 125 : 100;
}

int Palette() { return Read(kPalette, 0) == 1 ? 1 : 0; }

void ApplyToInterface(host::Runtime& rt) {
    host::UiSystem& ui = rt.ui();
    ui.textScale = static_cast<float>(TextSize()) / 100.0f;
    ui.palette = Palette() == 1 ? host::UiPalette::ColourBlindSafe : host::UiPalette::Standard;
    ui.reduceMotion = ReduceMotion();
}

}  // namespace AccessibilityOptions
