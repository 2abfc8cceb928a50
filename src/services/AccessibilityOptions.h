#pragma once
// The accessibility settings, each an int in the preference file, read with its default at
// the point of use:
//   "GasMode"      0 hold the gas, 1 a press latches the gas on and the next (or the brake)
//                  lets it go, 2 the gas is on by itself and the brake interrupts it
//   "Captions"     1 shows a short caption for the sounds that carry information
//   "ReduceMotion" 1 turns off the world's bend, the camera shake, the fades' zoom and the
//                  rain's streaks
//   "TextSize"     100, 125 or 150: the size of the interface, in percent
//   "Palette"      0 the standard colours, 1 colour-blind safe: the signal colours (meters,
//                  chosen, done, go) turn blue and orange in place of green and red
//   "ControlMap"   the player's keys and pad buttons (see driving/ControlMap.h)
namespace host {
class Runtime;
}

namespace AccessibilityOptions {

inline constexpr const char* kGasMode = "GasMode";
inline constexpr const char* kCaptions = "Captions";
inline constexpr const char* kReduceMotion = "ReduceMotion";
inline constexpr const char* kTextSize = "TextSize";
inline constexpr const char* kPalette = "Palette";

enum class GasMode { Hold = 0, Toggle = 1, Automatic = 2 };

GasMode Gas();
bool Captions();
bool ReduceMotion();
// 100, 125 or 150 (any other stored value reads as the nearest of them).
int TextSize();
// 0 standard, 1 colour-blind safe (any other stored value reads as standard).
int Palette();

// The stored text size, palette and less motion, handed to the UI system the renderer reads.
void ApplyToInterface(host::Runtime& rt);

}  // namespace AccessibilityOptions
