#include "services/AccessibilityOptions.h"

#include "host/PrefStore.h"
#include "host/Runtime.h"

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

int TextSize() {
    const int v = Read(kTextSize, 100);
    return v >= 138 ? 150 : v >= 113 ? 125 : 100;
}

}  // namespace AccessibilityOptions
