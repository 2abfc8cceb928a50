#pragma once
// How a test prints the game's own values in its messages and in a parameterised case's
// name: "FUEL", "RUSH", "TWO_WAY" for a mode, "mode 7" for a value that is none (not a byte
// dump).
#include "driving/RunRules.h"

#include <ostream>

inline void PrintTo(eGameMode mode, std::ostream* os) {
    const int value = static_cast<int>(mode);
    if (value >= 0 && value <= 2) *os << ToString(mode);
    else *os << "mode " << value;
}
