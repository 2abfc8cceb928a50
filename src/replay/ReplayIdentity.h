#pragma once
// What a replay must match to be played: the version of the game that writes and plays
// it, and a digest (FNV-1a) of its data files, their names and contents.
#include "replay/Replay.h"

#include <cstdint>
#include <string>

namespace replay {

const std::string& GameVersion();
uint64_t DataDigest();
// Why this game cannot play `r` (empty: it can).
std::string Playable(const Replay& r);

}  // namespace replay
