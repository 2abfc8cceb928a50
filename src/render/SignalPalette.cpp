#include "render/SignalPalette.h"

namespace render {

namespace {

constexpr glm::vec3 Hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rgb & 0xff) / 255.0f};
}

// green and red, the game's own look
constexpr SignalPalette kStandard{
    Hex(0x5cd65c),  // full
    Hex(0xe8402e),  // low
    Hex(0x8cff8c),  // refill
    Hex(0xffd14d),  // chosen
    Hex(0x1a7836),  // done (white text on it reads at 4.5:1)
    Hex(0x1a7836),  // go
    Hex(0xebfaff),  // focus
    Hex(0x40d9ff),  // focus glow
};

// sky blue against orange: apart in lightness as well as in hue, so they stay apart when
// either the red-green or the blue-yellow channel is missing
constexpr SignalPalette kColourBlindSafe{
    Hex(0x56b4e9),  // full
    Hex(0xe66100),  // low
    Hex(0xa6dcff),  // refill
    Hex(0xffe14d),  // chosen
    Hex(0x1f6fb8),  // done
    Hex(0x1f6fb8),  // go
    Hex(0xffffff),  // focus
    Hex(0xe6e6ff),  // focus glow
};

}  // namespace

const SignalPalette& PaletteOf(host::UiPalette palette) {
    return palette == host::UiPalette::ColourBlindSafe ? kColourBlindSafe : kStandard;
}

glm::vec4 SignalColour(const SignalPalette& p, host::UiSignal signal, glm::vec4 own, float fill, float lowShare) {
    switch (signal) {
        case host::UiSignal::None: return own;
        case host::UiSignal::Meter: return {MeterLow(fill, lowShare) ? p.low : p.full, own.a};
        case host::UiSignal::Chosen: return {p.chosen, own.a};
        case host::UiSignal::Done: return {p.done, own.a};
        case host::UiSignal::Go: return {p.go, own.a};
    }
    return own;
}

}  // namespace render
