#pragma once
// Every registered static of the game back as a new process has it (host::StaticReset) and
// the save cache emptied. A test's first runtime resets the statics by itself; fixtures call
// this around runtimes they remake, and between the runs of a benchmark.
#include "host/StaticResets.h"
#include "services/save/SaveLoad.h"

namespace testcommon {

inline void ResetGameStatics() {
    host::StaticReset::ResetAll();
    SaveLoad::Reset();
}

}  // namespace testcommon
