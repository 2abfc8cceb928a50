/*
 * Defines the shared run rules: the statics for mode, events and tutorial state, each registered
 * with a StaticReset, the lookups from a mode to its texts and preference key, and the displays'
 * number formatting. ChosenMode turns the stored preference into a mode through ModeFromPref.
 * TutorialDone and MarkTutorialDone both go through TutorialKey, so they agree on the key. F2 and
 * F0 share Fixed, which builds the digits itself.
 */
#include "driving/RunRules.h"

#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

eGameMode RunMode::MODE = eGameMode::RUSH;
const host::StaticReset kMode("RunMode", &RunMode::ResetStatics);
RunOver::GameOverEventHandler RunOver::OnGameOver;
const host::StaticReset kOver("RunOver", &RunOver::ResetStatics);
RunSpan::RunEventHandler RunSpan::OnRunStart;
RunSpan::RunEventHandler RunSpan::OnRunLeft;
const host::StaticReset kSpan("RunSpan", &RunSpan::ResetStatics);
MissionNews::OnMissionComplete MissionNews::onComplete;
const host::StaticReset kMissionNews("MissionNews", &MissionNews::ResetStatics);
bool TutorialState::finishTut = true;
const host::StaticReset kTutorial("TutorialState", &TutorialState::ResetStatics);

void RunOver::GameOver() {
    if (OnGameOver.HasListeners()) OnGameOver.Raise();
}

bool RunMode::ModeFromPref(int value, eGameMode& mode) {
    if (value < 0 || value > 2) return false;
    mode = static_cast<eGameMode>(value);
    return true;
}

eGameMode ChosenMode() {
    eGameMode mode = RunMode::MODE;
    // The current mode seeds the result, so a stored 7 leaves it standing; the default of 0 stands
    // for FUEL.
    RunMode::ModeFromPref(host::Runtime::Current().prefs().GetInt("Mode", 0), mode);
    return mode;
}

const char* ToString(eGameMode mode) {
    switch (mode) {
        case eGameMode::FUEL: return "FUEL";
        case eGameMode::TWO_WAY: return "TWO_WAY";
        default: return "RUSH";
    }
}

const char* ModeId(eGameMode mode) {
    switch (mode) {
        case eGameMode::FUEL: return "fuel";
        case eGameMode::RUSH: return "rush";
        case eGameMode::TWO_WAY: return "two-way";
    }
    return "?";
}

const char* ModeCaption(eGameMode mode, bool indonesian) {
    switch (mode) {
        case eGameMode::RUSH: return "RUSH";
        case eGameMode::TWO_WAY: return indonesian ? "2 ARAH" : "TWO-WAY";
        default: return "FUEL";
    }
}

const char* TutorialKey(eGameMode mode) {
    switch (mode) {
        case eGameMode::FUEL: return "FinishTut";
        case eGameMode::RUSH: return "FinishTimerTut";
        default: return "FinishTwoTut";
    }
}

// Presence of the key is what counts, so even a stored 0 would mean done.
bool TutorialDone(eGameMode mode) { return host::Runtime::Current().prefs().HasKey(TutorialKey(mode)); }

void MarkTutorialDone(eGameMode mode) { host::Runtime::Current().prefs().SetInt(TutorialKey(mode), 1); }

namespace {
// Fixed-point text of v with `decimals` (0 or 2) digits after the point, as "%.*f" prints
// it. A float times 100 is exact in double, so rounding that product half to even is the
// rounding printf applies to the exact value. Out-of-range values go to printf itself.
std::string Fixed(float v, int decimals) {
    const double scale = decimals == 2 ? 100.0 : 1.0;
    const double scaled = std::fabs(static_cast<double>(v)) * scale;
    // Below 1e15 the rounded value fits uint64_t and buf has room for its digits, point and sign;
    // NaN and infinity leave here too, as the cast below cannot take them.
    if (!std::isfinite(scaled) || scaled >= 1e15) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
        return buf;
    }
    // Ties go to even under the default rounding mode: 1.125 scales to 112.5 and becomes 112,
    // printed as 1.12.
    uint64_t n = static_cast<uint64_t>(std::nearbyint(scaled));
    char buf[32];
    char* end = buf + sizeof buf;
    char* p = end;
    for (int i = 0; i < decimals; ++i) {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    if (decimals > 0) *--p = '.';
    // Runs at least once, so 0.05, with n already down to 0, still gets its leading zero.
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n);
    // Taken from v, not n, so -0.5 without decimals gives -0, as printf does.
    if (std::signbit(v)) *--p = '-';
    return std::string(p, end);
}
}  // namespace

std::string F2(float v) { return Fixed(v, 2); }

std::string F0(float v) { return Fixed(v, 0); }
