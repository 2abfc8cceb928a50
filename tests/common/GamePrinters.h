#pragma once
// How a test prints the game's own values in its messages and in a parameterised case's
// name: "FUEL", "RUSH", "TWO_WAY" for a mode (not a byte dump).
#include "driving/RunRules.h"

#include <ostream>

inline void PrintTo(eGameMode mode, std::ostream* os) { *os << ToString(mode); }
